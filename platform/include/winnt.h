// Base types of the platform: integer widths, characters, strings, handles and the large integers.
// LONG, ULONG, DWORD, UINT and INT are 32-bit on every build (never `long`), WCHAR is UTF-16.
#ifndef VELMAR_WINNT_H
#define VELMAR_WINNT_H

#include <basetsd.h>

#ifndef VOID
// The guard around this macro leaves a VOID that an earlier header has already defined in place.
#define VOID void
#endif
#define CONST const

// One calling convention: these markers are kept so that code reads as it does on the platform.
#define WINAPI
#define WINAPIV
#define APIENTRY
#define CALLBACK
#define STDMETHODCALLTYPE
#define NTAPI
#define WINBASEAPI
#define WINGDIAPI
#define WINUSERAPI
#define IN
#define OUT
#define OPTIONAL
#define UNALIGNED
#define DECLSPEC_IMPORT

#ifndef RC_INVOKED
typedef char CHAR, *PCHAR, *LPCH, *PCH;
typedef unsigned char UCHAR, *PUCHAR;
typedef unsigned char BYTE, *PBYTE, *LPBYTE;
typedef short SHORT, *PSHORT;
typedef unsigned short USHORT, *PUSHORT;
typedef unsigned short WORD, *PWORD, *LPWORD;
typedef int INT, *PINT, *LPINT;
typedef unsigned int UINT, *PUINT;
// On 64-bit Linux and macOS `long` is 64 bits wide, so a LONG made from it would double the field
// and shift what follows in a record. The fixed-width type keeps LONG at 4 bytes there too.
typedef int32_t LONG, *PLONG, *LPLONG;
typedef uint32_t ULONG, *PULONG;
typedef uint32_t DWORD, *PDWORD, *LPDWORD;
// BOOL is a full int, so a true result can be a value other than 1. Test it against zero; `==
// TRUE` would miss a result of 2.
typedef int BOOL, *PBOOL, *LPBOOL;
// BOOLEAN takes one byte where BOOL takes an int, so swapping one for the other in a record
// changes its layout.
typedef unsigned char BOOLEAN, *PBOOLEAN;
typedef float FLOAT, *PFLOAT;
typedef int64_t LONGLONG, *PLONGLONG;
typedef uint64_t ULONGLONG, *PULONGLONG;
typedef uint64_t DWORDLONG, *PDWORDLONG;
typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID, *PCVOID;
typedef DWORD LCID, *PLCID;
typedef WORD LANGID;
// HRESULT is signed so that a failure, which has the top bit set, can be told by `hr < 0`.
typedef LONG HRESULT;

// In C++ char16_t is a type of its own, so `L"..."` literals and wchar_t buffers do not convert to
// WCHAR pointers. Literals need the u prefix, which TEXT adds.
typedef char16_t WCHAR, *PWCHAR, *PWCH, *LPWCH;
typedef WCHAR *LPWSTR, *PWSTR, *NWPSTR;
typedef const WCHAR *LPCWSTR, *PCWSTR;
typedef CHAR *LPSTR, *PSTR, *NPSTR;
typedef const CHAR *LPCSTR, *PCSTR;

// The set is built for wide characters only.
typedef WCHAR TCHAR, *PTCHAR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;
#endif  // RC_INVOKED
// The paste is done here and not in TEXT because ## stops its operand from being expanded. With
// NAME defined as "ab", TEXT(NAME) expands NAME first and gives u"ab"; pasting in one step would
// give the identifier uNAME.
#define __TEXT(quote) u##quote
#define TEXT(quote) __TEXT(quote)

#ifndef RC_INVOKED
typedef void *HANDLE, **PHANDLE, **LPHANDLE;
#endif  // RC_INVOKED
// Each name gets its own struct, so two handle kinds are different pointer types and C++ refuses
// one in place of the other. The last typedef has no semicolon: the place that uses the macro
// supplies it.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__ *name

#define FALSE 0
#define TRUE 1
#ifndef NULL
// As nullptr, NULL converts to pointers but does not initialise an integer, so a numeric field
// needs 0.
#define NULL nullptr
#endif

#define MAXCHAR 0x7f
#define MAXSHORT 0x7fff
#define MAXLONG 0x7fffffff
#define MAXBYTE 0xff
#define MAXWORD 0xffff
#define MAXDWORD 0xffffffffu

#ifndef RC_INVOKED
// LowPart comes first, so the halves line up with QuadPart on a little-endian machine: 0x100000002
// reads as HighPart 1 and LowPart 2. HighPart is signed and carries the sign: -1 reads as HighPart
// -1 and LowPart 0xFFFFFFFF.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  // This lays the same two halves over the same bytes under a name, for code that writes
  // `x.u.LowPart`.
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

// This differs from LARGE_INTEGER in that both halves and the whole are unsigned, so a set top bit
// means a large number and not a negative one.
typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;
#endif  // RC_INVOKED

// The primary language takes the low 10 bits and the sublanguage the bits above: LANG_ITALIAN with
// SUBLANG_ITALIAN is (1 << 10) | 0x10 = 0x0410. A primary value above 0x3ff would run into the
// sublanguage.
#define MAKELANGID(primary, sub) ((WORD)((((WORD)(sub)) << 10) | (WORD)(primary)))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
// This undoes the shift of MAKELANGID: 0x0410 >> 10 is 1.
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
// The sort order goes into the high word and the language into the low one, so with SORT_DEFAULT
// the LCID equals the LANGID in value.
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_ITALIAN 0x10
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ITALIAN 0x01
#define SORT_DEFAULT 0x0
// With a neutral primary language only the sublanguage is left: this is 2 << 10 = 0x0800, and the
// user's default below is 0x0400.
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LOCALE_SYSTEM_DEFAULT MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT)
#define LOCALE_USER_DEFAULT MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT)

// Access rights. A generic right stands for a set of specific rights of the object's kind.
#define DELETE 0x00010000
#define READ_CONTROL 0x00020000
#define WRITE_DAC 0x00040000
#define WRITE_OWNER 0x00080000
#define SYNCHRONIZE 0x00100000
// This is the sum of DELETE, READ_CONTROL, WRITE_DAC and WRITE_OWNER. SYNCHRONIZE is left out,
// which is how it differs from STANDARD_RIGHTS_ALL.
#define STANDARD_RIGHTS_REQUIRED 0x000F0000
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000
#define SPECIFIC_RIGHTS_ALL 0x0000FFFF
#define MAXIMUM_ALLOWED 0x02000000
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define GENERIC_EXECUTE 0x20000000
#define GENERIC_ALL 0x10000000

// Access rights of files and directories.
#define FILE_READ_DATA 0x0001
// A directory right shares its bit with a file right, here FILE_READ_DATA, so the bit can be read
// only with the kind of object in mind.
#define FILE_LIST_DIRECTORY 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_ADD_FILE 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_ADD_SUBDIRECTORY 0x0004
#define FILE_READ_EA 0x0008
#define FILE_WRITE_EA 0x0010
#define FILE_EXECUTE 0x0020
#define FILE_TRAVERSE 0x0020
#define FILE_DELETE_CHILD 0x0040
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
// 0x1FF covers the nine specific rights above, 0x0001 to 0x0100, and the whole comes to
// 0x001F01FF.
#define FILE_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x1FF)
#define FILE_GENERIC_READ \
  (STANDARD_RIGHTS_READ | FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_READ_EA | SYNCHRONIZE)
#define FILE_GENERIC_WRITE                                                           \
  (STANDARD_RIGHTS_WRITE | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | \
   FILE_APPEND_DATA | SYNCHRONIZE)
#define FILE_GENERIC_EXECUTE \
  (STANDARD_RIGHTS_EXECUTE | FILE_READ_ATTRIBUTES | FILE_EXECUTE | SYNCHRONIZE)

// File sharing modes and attributes.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
// This value stands for the lack of other attributes and has a meaning only when used alone.
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_SPARSE_FILE 0x00000200
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define FILE_ATTRIBUTE_ENCRYPTED 0x00004000

#endif
