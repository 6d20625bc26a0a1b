// The system's private escapes: the numbers the printer interface, the journal player, the PCL
// core, the kernel-mode driver and the job-finishing recorder send one another through the
// application's (or the player's) device context, and the page-mark record of escape 15212.
#ifndef VELMAR_SHARED_PRIVATE_ESCAPES_H
#define VELMAR_SHARED_PRIVATE_ESCAPES_H

#include <windows.h>

#include <cstddef>

enum PrivateEscape : ULONG {
  // The job's settings as one whole settings record, answered by every device of the driver.
  ESC_GET_JOB_SETTINGS = 15000,
  ESC_SET_JOB_SETTINGS = 15001,
  ESC_GET_JOB_SETTINGS_SIZE = 15002,
  JFESC_ABORTJOB = 15003,
  JFESC_GETPAGECOUNT = 15004,
  ESC_SET_DRAW_OVERRIDE = 15005,
  // The TrueType families of the application's DC (70-byte FontFamilyEntry list), and the
  // printer's font files.
  JFESC_RECORDDATA = 15010,
  ESC_LOAD_SOFT_FONT = 15011,
  ESC_LOAD_FONT_DATABASE = 15012,
  ESC_SET_PAGE_OFFSET = 15020,
  ESC_START_INSERTED_PAGE = 15021,
  ESC_SEND_PAGE_NOW = 15022,
  ESC_WRITE_COMMENT = 15023,
  // Marks the device's page as started, so that a reset of the DC carries the macro settings over
  // to the new device; answered by the graphics DLL itself, the input not read.
  ESC_MARK_PAGE_STARTED = 15030,
  // Sent by the journal player while it prints the imposed job.
  JFESC_SETSIDECOUNT = 15200,
  JFESC_SETPAGECOUNT = 15201,
  JFESC_MANUALDUPLEX = 15202,
  JFESC_SIDEFLAG = 15203,
  JFESC_SHEETINFO = 15204,
  JFESC_DEVICEQUERY = 15206,
  JFESC_SETCOPYSTATE = 15208,
  JFESC_CELLCLIP = 15209,
  JFESC_QUERYPATHSUPPORT = 15210,
  JFESC_PAGEMARK = 15212,
  // The recorder's job strings and page steering, sent by the printer interface.
  JFESC_GETJOURNALPATH = 15220,
  JFESC_SETJOURNALPATH = 15221,
  JFESC_GETOUTPUTPORT = 15222,
  JFESC_SETOUTPUTPORT = 15223,
  JFESC_GETDOCNAME = 15224,
  JFESC_SETDOCNAME = 15225,
  JFESC_QUERYRECORDING = 15226,  // only asked through QUERYESCSUPPORT
  JFESC_GETDEVICENAME = 15227,
  JFESC_SETDEVICENAME = 15228,
  JFESC_STARTPAGE = 15230,
  JFESC_SENDPAGE = 15231,
  JFESC_CELLTRANSFORM = 15232,
  // The application's EPSPRINTING (33) as the printer interface forwards it to the device.
  ESC_FORWARDED_EPSPRINTING = 32801,
};

// --- The page-mark record of escape 15212 ---
// The player sends one at every start and end of a side and of a cell, 67 bytes in and 67 out.
// A side record has bit 8 of the mark set, a cell record bit 9; the fields from byte 17 on are
// laid out by that bit (the names below are the cell record's; the side record's meaning stands
// in each comment). The answering side reads the fields by item code (512-534) and writes its
// 32-bit answer into bytes 8-11 of the output copy: 0 means the player sends no more page marks.
constexpr DWORD kPageMarkRecordSize = 67;
constexpr WORD kPageMarkRecordKind = 21;

constexpr WORD kPageMarkSideStart = 272;
constexpr WORD kPageMarkSideEnd = 288;
constexpr WORD kPageMarkCellStartWithBorders = 529;
constexpr WORD kPageMarkCellStart = 530;
constexpr WORD kPageMarkCellEndAfterReset = 545;
constexpr WORD kPageMarkCellEnd = 546;
constexpr WORD kPageMarkSideBit = 0x100;
constexpr WORD kPageMarkCellBit = 0x200;

#pragma pack(push, 1)
struct PageMarkRecord {
  DWORD cbSize;            // kPageMarkRecordSize
  WORD wKind;              // kPageMarkRecordKind
  WORD wReserved6;         // 0
  DWORD dwAnswer;          // in: the sender's answer cell (never followed); out: the answer
  WORD wMark;              // item 512: a kPageMark* value
  WORD wTurn180;           // item 513: 180 when the cell (side) is turned, else 0
  BYTE bBackSide;          // item 514: 0xFF on a back side
  DWORD dwScale;           // item 520: cell scale x per mille; side: item 515, border scale
  WORD wQuarterTurn;       // item 521: 90 or 270, else 0; side: item 516, grid rows
  WORD wCellNumber;        // item 522: tile number + 1 in poster mode, else the cell in the side;
                           // side: item 517, grid columns
  SHORT sBodyPage;         // item 534: -1 for none; side: with the next, item 518, cell width
  WORD wCellsPerSide;      // item 523: 1 in poster mode
  WORD wTileCount;         // item 524: 1, or the tile count in poster mode; side: with the
                           // next, item 519, cell height
  DWORD dwRotationExtent;  // item 525
  LONG viewport[4];        // left, top, right, bottom; side: 0
  LONG content[4];         // marks 529 and 545: the content rectangle; otherwise 0
};
#pragma pack(pop)

static_assert(sizeof(PageMarkRecord) == kPageMarkRecordSize);
static_assert(offsetof(PageMarkRecord, wKind) == 4);
static_assert(offsetof(PageMarkRecord, dwAnswer) == 8);
static_assert(offsetof(PageMarkRecord, wMark) == 12);
static_assert(offsetof(PageMarkRecord, wTurn180) == 14);
static_assert(offsetof(PageMarkRecord, bBackSide) == 16);
static_assert(offsetof(PageMarkRecord, dwScale) == 17);
static_assert(offsetof(PageMarkRecord, wQuarterTurn) == 21);
static_assert(offsetof(PageMarkRecord, wCellNumber) == 23);
static_assert(offsetof(PageMarkRecord, sBodyPage) == 25);
static_assert(offsetof(PageMarkRecord, wCellsPerSide) == 27);
static_assert(offsetof(PageMarkRecord, wTileCount) == 29);
static_assert(offsetof(PageMarkRecord, dwRotationExtent) == 31);
static_assert(offsetof(PageMarkRecord, viewport) == 35);
static_assert(offsetof(PageMarkRecord, content) == 51);

#endif
