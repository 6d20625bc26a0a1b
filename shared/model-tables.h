// The model's paper, paper-source and value tables, reached from its descriptor. All are
// in-memory tables of constant data; every paper dimension is in model units (1/300 inch).
#ifndef VELMAR_SHARED_MODEL_TABLES_H
#define VELMAR_SHARED_MODEL_TABLES_H

#include <windows.h>

#include "shared/model-descriptor.h"

// {width, height, printable width, printable height, left margin, top margin}; the user-defined
// size has -1 in its first four values.
struct PaperGeometry {
  LONG width;
  LONG height;
  LONG printableWidth;
  LONG printableHeight;
  LONG leftMargin;
  LONG topMargin;
};

constexpr BYTE kPaperMetric = 1;
constexpr BYTE kPaperInch = 2;
constexpr LONG kUserDefinedPaperCode = 256;

struct PaperRecord {
  LONG code;    // dmPaperSize
  LONG nameId;  // display name in the language resources
  const PaperGeometry* portrait;
  const PaperGeometry* landscape;
  BYTE kind;
  BYTE measure;  // kPaperMetric or kPaperInch
  WORD reserved;
  const ModelRuleStream* availability;  // null: always offered
  const ModelRuleStream* mediaReady;    // holds when an installed tray holds the paper
};

struct PaperSourceRecord {
  LONG code;                    // dmDefaultSource
  LONG nameId;                  // display name in the language resources
  const ModelRuleStream* rule;  // null: always offered
};

// {key, value} pairs ended by the key kValueMapEnd.
struct ValueMapEntry {
  LONG key;
  LONG value;
};
constexpr LONG kValueMapEnd = 0x8000;

// {paper source code, 65535, 16384}, ended by the key kValueMapEnd.
struct SourceCopyTriple {
  LONG code;
  LONG first;
  LONG second;
};

// A feature is available when its value is non-zero and its rule holds.
struct FeatureSwitch {
  LONG value;
  const ModelRuleStream* rule;
};

struct ResolutionEntry {
  LONG xDpi;
  LONG yDpi;
  const ModelRuleStream* rule;  // null: always offered
};

// {highest copy count, rule} pairs ended by the count kValueMapEnd.
struct CopiesRuleEntry {
  LONG highestCopyCount;
  const ModelRuleStream* rule;
};

struct NupChoice {
  LONG pagesPerSheet;
  const ModelRuleStream* rule;
};

struct DataTypeEntry {
  const char* name;
  const ModelRuleStream* rule;
};

// Whether the PCL core tags its output: the rule, then four words without reader.
struct TaggingRecord {
  const ModelRuleStream* rule;
  ULONG_PTR words[4];
};

// A printer personality: its name and whether it is offered (0 or 1, or a rule that holds).
struct PersonalityEntry {
  WCHAR name[32];
  ValueOrRule gate;
};

struct PrintRateRecord {
  ValueOrRule gate;
  ULONG_PTR rate;
  ULONG_PTR ratePerMinute;
  ULONG_PTR unit;  // 1: pages per minute
};

#endif
