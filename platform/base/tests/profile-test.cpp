/*
 * Tests the profile (.ini) calls against files whose exact bytes are known. Helpers write and read
 * those bytes through the host's file system, going round the profile services, so parsing,
 * editing and encoding can be checked apart. Reads cover lookup, lists, cut buffers, integers and
 * changes made behind the reader's back; writes cover edits in place, deletions, refusals and code
 * pages. The last test forks processes that write one file together. Many steps build on the file
 * left by the step before, so their order matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/testing.h>

namespace {

constexpr char16_t kIni[] = u"C:\\test.ini";

using platform::testing::Narrow;

// The bytes go to disk unchanged, line ends and code page included. The stream is a temporary that
// closes at the end of the statement, so the file is complete before the next call reads it.
void WriteBytes(const char16_t* path, const std::string& bytes) {
  std::ofstream(platform::testing::HostPathOf(path), std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const char16_t* path) {
  std::ifstream file(platform::testing::HostPathOf(path), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* fallback = u"",
                   const char16_t* file = kIni) {
  // The returned length excludes the final null, so values of up to 255 characters come back
  // whole.
  WCHAR buffer[256];
  DWORD length = GetPrivateProfileStringW(section, key, fallback, buffer, 256, file);
  return std::u16string(buffer, length);
}

// A double-null list as text, each string followed by '|'.
std::string List(const WCHAR* buffer, DWORD length) {
  // The length sets the end, not a null, because nulls within the list separate its strings. The
  // narrowing cast suits ASCII names only.
  std::string out;
  for (DWORD i = 0; i < length; ++i) out += buffer[i] ? static_cast<char>(buffer[i]) : '|';
  return out;
}

// A null key asks for the names of the section's keys. The buffer has two cells more than the call
// is told of, filled with '#', so a missing null is seen and the look at `length + 1` stays in
// bounds.
std::string Keys(const char16_t* section, DWORD size = 256) {
  std::vector<WCHAR> buffer(size + 2, u'#');
  DWORD length = GetPrivateProfileStringW(section, nullptr, u"", buffer.data(), size, kIni);
  // The list ends in two nulls: the last string's own and one more, or after a cut string two.
  EXPECT_EQ(buffer[length], 0);
  if (size >= 2) {
    // A whole list of "Count" has its nulls at length - 1 and length. A cut or empty list has them
    // at length and length + 1.
    EXPECT_TRUE((length > 0 && buffer[length - 1] == 0) || buffer[length + 1] == 0);
  }
  return List(buffer.data(), length);
}

// Gathers the awkward forms in one file: an entry before any section, blanks around names and
// values, matched and mismatched quotes, a line without '=', a key repeated in another case, lines
// ending in a bare \n, and a section name used twice.
constexpr char kSample[] =
    "; a comment before any section\r\n"
    "orphan=not in a section\r\n"
    "[Printers]\r\n"
    "  Name  =  Tavelle 40  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "; Commented=1\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "name=second of the key\r\n"
    "\r\n"
    "[ Options ]\n"
    "Count=12abc\n"
    "\n"
    "[printers]\r\n"
    "Hidden=the first section of a name wins\r\n";

TEST(ProfileRead, ValuesWithTheSystemsRules) {
  WriteBytes(kIni, kSample);
  // The fallback `<default>` tells a key that was not found from one with an empty value: Empty
  // and NoEquals are found and empty. Names match without regard to case or outer blanks, the
  // first of two equal keys wins, and one matching pair of quotes is removed, which also protects
  // the blanks inside it.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {u"Printers", u"Name", u"Tavelle 40"},
      {u"PRINTERS", u"name", u"Tavelle 40"},
      {u" printers ", u" NAME ", u"Tavelle 40"},
      {u"Printers", u"Quoted", u"  spaced  "},
      {u"Printers", u"Single", u"x"},
      {u"Printers", u"Mismatched", u"\"x'"},
      {u"Printers", u"Empty", u""},
      {u"Printers", u"NoEquals", u""},
      {u"Printers", u"Commented", u"<default>"},
      {u"Printers", u"; Commented", u"<default>"},
      {u"Printers", u"Hidden", u"<default>"},
      {u"Printers", u"orphan", u"<default>"},
      {u"Options", u"Count", u"12abc"},
      {u"Missing", u"Name", u"<default>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Get(c.section, c.key, u"<default>"), c.value)
        << Narrow(c.section) << "/" << Narrow(c.key);
}

TEST(ProfileRead, DefaultsAndTruncation) {
  WriteBytes(kIni, "[s]\r\nlong=0123456789\r\n");
  WCHAR buffer[8];
  // A value cut to the buffer gives nSize - 1.
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"long", u"", buffer, 5, kIni), 4u);
  EXPECT_EQ(std::u16string(buffer), u"0123");
  // A size of 1 has room for the null alone, so the length is 0 and the buffer must still be
  // terminated.
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"long", u"", buffer, 1, kIni), 0u);
  EXPECT_EQ(buffer[0], 0);
  // The default loses its trailing blanks; a null default is empty.
  EXPECT_EQ(Get(u"s", u"none", u"  fallback  "), u"  fallback");
  EXPECT_EQ(Get(u"s", u"none", nullptr), u"");
  SetLastError(0);
  // When the file is missing the fallback is still returned; only the last error tells this from a
  // missing key.
  EXPECT_EQ(Get(u"s", u"none", u"x", u"C:\\absent.ini"), u"x");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The fallback is cut by the same rule as a value: size 4 leaves three characters and a null.
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"none", u"0123456789", buffer, 4, kIni), 3u);
  EXPECT_EQ(std::u16string(buffer), u"012");
}

TEST(ProfileRead, ListingKeysAndSections) {
  WriteBytes(kIni, kSample);
  // The list keeps file order and both spellings of the repeated key, though a lookup finds only
  // the first. Comments are left out, and so is Hidden, which stands in the second section of that
  // name.
  EXPECT_EQ(Keys(u"printers"), "Name|Quoted|Single|Mismatched|Empty|NoEquals|name|");
  EXPECT_EQ(Keys(u"Options"), "Count|");
  EXPECT_EQ(Keys(u"Missing"), "");
  WCHAR buffer[64];
  // A null section asks for section names and makes the key irrelevant. Here the repeated section
  // is listed twice.
  DWORD length = GetPrivateProfileStringW(nullptr, u"ignored", u"", buffer, 64, kIni);
  EXPECT_EQ(List(buffer, length), "Printers|Options|printers|");

  // A list that does not fit is cut, ends in two nulls, and gives nSize - 2.
  struct Case {
    // For example, size 6 keeps "Coun" and two nulls, while size 2 has room for the nulls alone.
    DWORD size;
    const char* listed;
  } cases[] = {
      {7, "Count|"},  // fits exactly: "Count\0\0"
      {6, "Coun"},
      {3, "C"},
      {2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(u"Options", c.size), c.listed) << c.size;
}

TEST(ProfileRead, AHundredKeysFitTheirExactBuffer) {
  // The keys are added one call at a time, so this also checks that a hundred successive edits
  // keep their order.
  for (int n = 1; n <= 100; ++n) {
    std::string number = std::to_string(n);
    std::u16string key = u"Item";
    key.append(number.begin(), number.end());
    ASSERT_TRUE(WritePrivateProfileStringW(u"Tavelle 40 PCL 5e", key.c_str(), u"0,0,x", kIni));
  }
  WCHAR buffer[694];
  DWORD length = GetPrivateProfileStringW(u"Tavelle 40 PCL 5e", nullptr, u"", buffer, 694, kIni);
  EXPECT_EQ(length, 692u);  // 9 keys of 5 characters, 90 of 6, one of 7, each with its null
  EXPECT_EQ(buffer[692], 0);
  // A list cut to 694 cells would also return 692, so the length alone does not prove that the
  // list is whole. The last name takes 8 cells with its null, and 692 - 8 is 684.
  EXPECT_EQ(std::u16string(buffer + 684), u"Item100");
}

TEST(ProfileRead, Integers) {
  WriteBytes(kIni,
             "[n]\r\nplain=42\r\nspaced=  7  \r\ntrailing=12abc\r\nword=abc\r\nempty=\r\n"
             "negative=-5\r\nhex=0x1F\r\nquoted=\"9\"\r\n");
  // Text without leading digits is 0, but an empty value counts as missing and gives the fallback
  // 99. A negative number is clamped to 0, digits are read up to the first other character, and
  // 0x1F is read in base 16 as 31.
  struct Case {
    const char16_t* key;
    UINT value;
  } cases[] = {
      {u"plain", 42},   {u"spaced", 7}, {u"trailing", 12}, {u"word", 0},     {u"empty", 99},
      {u"negative", 0}, {u"hex", 31},   {u"quoted", 9},    {u"missing", 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 99, kIni), c.value) << Narrow(c.key);
}

// A read shares the text of an earlier read of the same file only while the file's bytes and
// the code page are as they were, however the file changed: rewritten in place with its size
// and times kept, replaced, removed, or read under another code page.
TEST(ProfileRead, EveryChangeOfAFileReadsAtOnce) {
  std::string host = platform::testing::HostPathOf(kIni);
  // Puts the old access and modification times back after the write, so a reader that compared
  // only size and times would miss the change. An ASSERT failing in here leaves the lambda, not
  // the test.
  auto rewriteKeepingTimes = [&](const std::string& bytes) {
    struct stat before;
    ASSERT_EQ(stat(host.c_str(), &before), 0);
    WriteBytes(kIni, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  };
  // Steps run in order on one file and rely on what came before: the rewrite needs a file to stat,
  // and the code page set to 850 stays in force for the last step.
  struct Step {
    const char* what;
    std::function<void()> change;
    const char16_t* value;
  } steps[] = {
      {"first read", [] { WriteBytes(kIni, "[s]\r\nk=one\r\n"); }, u"one"},
      {"in place, size and times kept", [&] { rewriteKeepingTimes("[s]\r\nk=two\r\n"); }, u"two"},
      {"written through the services",
       [] { ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"three", kIni)); }, u"three"},
      {"replaced by another file",
       [&] {
         // Renaming a second file over the first puts another file at the same path instead of
         // changing the contents of the old one.
         std::string other = host + ".new";
         std::ofstream(other, std::ios::binary) << "[s]\r\nk=four\r\n";
         ASSERT_EQ(rename(other.c_str(), host.c_str()), 0);
       },
       u"four"},
      {"removed", [] { ASSERT_TRUE(DeleteFileW(kIni)); }, u"<default>"},
      {"back, in the ANSI code page", [] { WriteBytes(kIni, "[s]\r\nk=\x80\r\n"); }, u"\u20AC"},
      {"read under another code page",
       [] { ASSERT_TRUE(platform::SetRootSettingNumber("AnsiCodePage", 850)); }, u"\u00C7"},
      {"in UTF-16, which no code page changes",
       [] {
         // FF FE is the little-endian byte order mark, and AC 20 is U+20AC with its low byte
         // first. The length is passed explicitly because the text holds nulls; the 1 taken off is
         // the literal's own.
         constexpr char kUnicode[] = "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\xAC\x20";
         WriteBytes(kIni, std::string(kUnicode, sizeof kUnicode - 1));
       },
       u"\u20AC"},
  };
  // The second read has no change before it, so it also covers the case where the text of the
  // first is shared.
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(Get(u"s", u"k", u"<default>"), step.value) << step.what;
    EXPECT_EQ(Get(u"s", u"k", u"<default>"), step.value) << step.what << ", read again";
  }
}

// Several files read in turn each read as their own, more of them than a process keeps.
TEST(ProfileRead, FilesReadInTurnKeepTheirOwnText) {
  constexpr int kFiles = 9;
  // One digit is added to u'0', so the file count may not go above ten.
  auto name = [](int n) { return u"C:\\turn" + std::u16string(1, char16_t(u'0' + n)) + u".ini"; };
  for (int n = 0; n < kFiles; ++n)
    WriteBytes(name(n).c_str(), "[s]\r\nk=" + std::to_string(n) + "\r\n");
  // Later rounds return to a file after the eight others were read, when its text may have been
  // dropped or its place taken.
  for (int round = 0; round < 3; ++round)
    for (int n = 0; n < kFiles; ++n)
      EXPECT_EQ(Get(u"s", u"k", u"", name(n).c_str()), std::u16string(1, char16_t(u'0' + n)))
          << "round " << round << ", file " << n;
}

TEST(ProfileWrite, EditsKeepCommentsOrderAndPlaces) {
  WriteBytes(kIni,
             "; settings\r\n"
             "[First]\r\n"
             "a=1\r\n"
             "; about b\r\n"
             "b=2\r\n"
             "\r\n"
             "[Second]\r\n"
             "c=3\r\n");
  // The names match in another case, but the file keeps its own spelling: the line becomes "a=one"
  // and not "A=one".
  ASSERT_TRUE(WritePrivateProfileStringW(u"first", u"A", u"one", kIni));  // in place
  // The new key goes directly after "b=2", before the blank line that separates the sections.
  ASSERT_TRUE(WritePrivateProfileStringW(u"First", u"new", u"x", kIni));  // after the last entry
  ASSERT_TRUE(WritePrivateProfileStringW(u"Third", u"d", u" spaced ", kIni));  // a new section
  // Deleting the only key leaves the [Second] header in place.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Second", u"c", nullptr, kIni));     // key deleted
  ASSERT_TRUE(WritePrivateProfileStringW(u"Second", u"gone", nullptr, kIni));  // nothing to do
  EXPECT_EQ(ReadBytes(kIni),
            "; settings\r\n"
            "[First]\r\n"
            "a=one\r\n"
            "; about b\r\n"
            "b=2\r\n"
            "new=x\r\n"
            "\r\n"
            "[Second]\r\n"
            "[Third]\r\n"
            "d= spaced \r\n");
  // The blanks are written to the file as given and are trimmed only on reading.
  EXPECT_EQ(Get(u"third", u"D"), u"spaced");
  ASSERT_TRUE(WritePrivateProfileStringW(u"SECOND", nullptr, nullptr, kIni));  // section deleted
  // Deleting a section takes its comments and blank lines with it, so "; about b" goes. ";
  // settings" stays, since it stands before the first header.
  ASSERT_TRUE(WritePrivateProfileStringW(u"first", nullptr, nullptr, kIni));
  EXPECT_EQ(ReadBytes(kIni), "; settings\r\n[Third]\r\nd= spaced \r\n");
  WCHAR buffer[64];
  DWORD length = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 64, kIni);
  EXPECT_EQ(List(buffer, length), "Third|");
}

TEST(ProfileWrite, DeletingRemovesEveryCopyOfAKeyAndASection) {
  WriteBytes(kIni, "[s]\r\nk=1\r\nK=2\r\nother=3\r\n[t]\r\nx=1\r\n[S]\r\nk=4\r\n");
  // Both "k=1" and "K=2" must go; if only the first did, the next read would find the second in
  // its place.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", nullptr, kIni));
  EXPECT_EQ(Get(u"s", u"k", u"<none>"), u"<none>");
  EXPECT_EQ(Keys(u"s"), "other|");
  // The same holds for sections: [s] and [S] count as one name, and a copy left behind would show
  // its "k=4" again.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", nullptr, nullptr, kIni));
  EXPECT_EQ(Get(u"s", u"k", u"<none>"), u"<none>");
  EXPECT_EQ(ReadBytes(kIni), "[t]\r\nx=1\r\n");
}

TEST(ProfileWrite, ABareNameIsAFileOfTheWindowsDirectory) {
  // The name is given in capitals and read back in lower case, so one file has to answer to both
  // spellings.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Custom Colors", u"Color0", u"1,2,3", u"KRWATER.INI"));
  EXPECT_EQ(ReadBytes(u"C:\\WINDOWS\\krwater.ini"), "[Custom Colors]\r\nColor0=1,2,3\r\n");
  EXPECT_EQ(Get(u"custom colors", u"color0", u"", u"C:\\WINDOWS\\KRWATER.INI"), u"1,2,3");
  // A new profile file is a file like any other.
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\KRWATER.INI"),
            static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // Hidden, it is still written; the attribute stays.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\WINDOWS\\KRWATER.INI", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Custom Colors", u"Color1", u"4,5,6", u"krwater.ini"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\WINDOWS\\KRWATER.INI"),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // A directory that does not exist cannot hold one.
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"v", u"C:\\nowhere\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Deleting from a file that does not exist makes none.
  EXPECT_TRUE(WritePrivateProfileStringW(u"s", nullptr, nullptr, u"C:\\never.ini"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\never.ini"), INVALID_FILE_ATTRIBUTES);
}

TEST(ProfileWrite, RefusedWrites) {
  WriteBytes(kIni, "[s]\r\nk=v\r\n");
  // Apart from the null section, each case holds text that would read back as something else: a
  // line break starts a new line, ']' ends a header early, '=' splits a key, and a leading ';' or
  // '[' turns an entry into a comment or a header.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {nullptr, u"k", u"v"}, {u"s", u"k", u"v\r\n[evil]\r\nkey=1"},
      {u"s", u"k\nx", u"v"}, {u"s]x", u"k", u"v"},
      {u"s", u"a=b", u"v"},  {u"s", u";k", u"v"},
      {u"s", u"[k]", u"v"},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, kIni));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // Refusal comes before anything is written, so the bytes are exactly those of the start.
  EXPECT_EQ(ReadBytes(kIni), "[s]\r\nk=v\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, kIni));  // a flush

  ASSERT_TRUE(SetFileAttributesW(kIni, FILE_ATTRIBUTE_READONLY));
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"s", u"k", u"changed", kIni));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The read-only attribute stops writing but not reading, and the old value is intact.
  EXPECT_EQ(Get(u"s", u"k"), u"v");
}

TEST(ProfileSection, ReadAndReplaceASection) {
  WriteBytes(kIni, "[a]\r\nx = 1\r\n; note\r\ny=\"2\"\r\n\r\n[b]\r\nz=3\r\n");
  WCHAR buffer[64];
  DWORD length = GetPrivateProfileSectionW(u"A", buffer, 64, kIni);
  // Entries come back as they stand in the file, with inner blanks and quotes kept, unlike a
  // single value. The comment and the blank line are skipped.
  EXPECT_EQ(List(buffer, length), "x = 1|y=\"2\"|");
  length = GetPrivateProfileSectionW(u"A", buffer, 8, kIni);
  // "x = 1" and its null take six cells, and the two left in a buffer of 8 go to the closing
  // nulls, so nothing of the second entry fits.
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(List(buffer, length), "x = 1|");

  // The literal's own null follows the written \0 and makes the double null that ends the list.
  // The replacement drops the old "; note" but keeps the blank line before [b].
  ASSERT_TRUE(WritePrivateProfileSectionW(u"a", u"p=1\0q=2\0", kIni));
  EXPECT_EQ(ReadBytes(kIni), "[a]\r\np=1\r\nq=2\r\n\r\n[b]\r\nz=3\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionW(u"c", u"r=4\0", kIni));
  EXPECT_EQ(Get(u"c", u"r"), u"4");
  // An empty list clears the entries and keeps the header, whereas a null pointer, used below,
  // deletes the section.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"b", u"\0", kIni));  // an empty section stays
  EXPECT_EQ(ReadBytes(kIni), "[a]\r\np=1\r\nq=2\r\n\r\n[b]\r\n[c]\r\nr=4\r\n");
  SetLastError(0);
  // One bad line refuses the whole list, even though "p=1" before it is valid.
  EXPECT_FALSE(WritePrivateProfileSectionW(u"a", u"p=1\0[evil]\0", kIni));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(WritePrivateProfileSectionW(u"a", nullptr, kIni));
  EXPECT_EQ(ReadBytes(kIni), "[b]\r\n[c]\r\nr=4\r\n");
}

TEST(ProfileEncoding, AnsiAndUnicodeFiles) {
  // Code page 1252: 0x80 is the euro sign, 0xE8 e with grave.
  WriteBytes(kIni, "[Testo]\r\nprezzo=10 \x80\r\nparola=perch\xE8\r\n");
  EXPECT_EQ(Get(u"testo", u"prezzo"), u"10 \u20AC");
  EXPECT_EQ(Get(u"testo", u"parola"), u"perch\u00E8");
  // Text the code page holds keeps the file ANSI.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Testo", u"citt\u00E0", u"\u00C8 cos\u00EC", kIni));
  // The new text is stored in the file's code page: U+00E0 as E0, U+00C8 as C8 and U+00EC as EC.
  // The earlier lines keep their bytes.
  EXPECT_EQ(ReadBytes(kIni),
            "[Testo]\r\nprezzo=10 \x80\r\nparola=perch\xE8\r\ncitt\xE0=\xC8 cos\xEC\r\n");
  // Text it cannot hold turns the file into UTF-16, losing nothing.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Testo", u"face", u"\u6E05\u6F84", kIni));
  std::string bytes = ReadBytes(kIni);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"testo", u"face"), u"\u6E05\u6F84");
  // The euro sign was the single byte 0x80 before the conversion, so this shows that old text was
  // decoded and not merely copied.
  EXPECT_EQ(Get(u"testo", u"prezzo"), u"10 \u20AC");

  std::u16string text = u"\uFEFF[Unicode]\r\nname=\u0416\u00E8\r\n";
  std::string utf16;
  // Each unit is stored low byte first, so U+FEFF becomes the mark FF FE and U+0416 becomes 16 04.
  for (char16_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  WriteBytes(u"C:\\unicode.ini", utf16);
  EXPECT_EQ(Get(u"unicode", u"NAME", u"", u"C:\\unicode.ini"), u"\u0416\u00E8");
}

TEST(SystemProfile, ANewMachineHasTheDefaultLocaleValues) {
  WCHAR buffer[16];
  EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u"?", buffer, 16), 1u);
  EXPECT_EQ(std::u16string(buffer), u".");
  EXPECT_EQ(GetProfileIntW(u"intl", u"iMeasure", 0), 1u);
  EXPECT_EQ(GetProfileIntW(u"intl", u"iCountry", 0), 1u);
  ASSERT_TRUE(WriteProfileStringW(u"Intl", u"sDecimal", u","));
  EXPECT_EQ(GetProfileStringW(u"Intl", u"sDecimal", u"?", buffer, 16), 1u);
  EXPECT_EQ(std::u16string(buffer), u",");
  EXPECT_EQ(Get(u"intl", u"sDecimal", u"", u"C:\\WINDOWS\\win.ini"), u",");
  // A null file name stands for win.ini too, so the value just written is found there.
  EXPECT_EQ(Get(u"intl", u"sDecimal", u"", nullptr), u",");
}

TEST(ProfileConcurrency, WritersInSeveralProcessesLoseNoKey) {
  constexpr int kProcesses = 3;
  constexpr int kKeysEach = 40;
  WriteBytes(kIni, "[shared]\r\n");
  // Returns 0 on success, 1 when a write fails and 2 when a key just written does not read back at
  // its full length. The value equals the key, so its expected length is known.
  auto writeKeys = [](int writer) {
    for (int i = 0; i < kKeysEach; ++i) {
      std::string key = "w";
      key.append(std::to_string(writer)).append("k").append(std::to_string(i));
      std::u16string wide(key.begin(), key.end());
      if (!WritePrivateProfileStringW(u"shared", wide.c_str(), wide.c_str(), kIni)) return 1;
      // A reader never sees half a file: every key written so far is there.
      WCHAR value[32];
      if (GetPrivateProfileStringW(u"shared", wide.c_str(), u"", value, 32, kIni) != wide.size())
        return 2;
    }
    return 0;
  };
  // Empties the stdio buffers before forking, so that a child does not inherit pending output and
  // print it again.
  fflush(nullptr);
  std::vector<pid_t> children;
  // Starts at 1 because this process is writer 0. It writes while the children run, so the edits
  // of all three can overlap.
  for (int p = 1; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // `_exit` ends the child here, before it could go on to the rest of the test or run the
    // parent's exit handlers.
    if (child == 0) _exit(writeKeys(p));
    children.push_back(child);
  }
  EXPECT_EQ(writeKeys(0), 0);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Looks for all 120 keys, 40 from each of 3 writers. A writer that saved a copy of the file read
  // before another's edit would have erased that key.
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kKeysEach; ++i) {
      std::string key = "w";
      key.append(std::to_string(p)).append("k").append(std::to_string(i));
      std::u16string wide(key.begin(), key.end());
      EXPECT_EQ(Get(u"shared", wide.c_str()), wide) << key;
    }
}

}  // namespace
