// HP-GL/2 label text: a run that PCL text cannot print (a transform no print direction
// expresses, a clip the printer must apply) goes out as "LB" labels placed with the pen, once per
// clip rectangle with the input window set to it.
#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/text-private.h"
#include "pcl/vector-private.h"

namespace {

// The label terminators of the label byte modes.
struct LabelTerminators {
  const char* normal;
  const char* alternate;
  ULONG length;
};
constexpr LabelTerminators kOneByteTerminators = {"\x03", "\xff", 1};
constexpr LabelTerminators kTwoByteTerminators = {"\x00\x03", "\x00\xff", 2};

}  // namespace

void WriteLabel(PclPdev* device, POINTL start, const RECTL* clipRect, BOOL more) {
  PclTextState& text = device->text;
  const LabelTerminators& terminators = text.labelByteMode == kLabelTwoBytes ? kTwoByteTerminators
                                                                             : kOneByteTerminators;
  if (clipRect) {
    POINTL topLeft = TextOnPage(device, {clipRect->left, clipRect->top});
    POINTL bottomRight = TextOnPage(device, {clipRect->right, clipRect->bottom});
    RECTL window = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    pdlSetInputWindow(device, &window);
  } else {
    pdlSetInputWindow(device, nullptr);
  }
  POINTL pen = TextOnPage(device, start);
  pdlMovePen(device, kMoveAbsolute, &pen);
  const BYTE* bytes = text.run.bytes;
  ULONG count = text.run.count;
  // Two-byte runs hold zero bytes: they go by count, as transparent data does.
  if (text.mode == TEXT_LABEL_TRANSPARENT || text.labelByteMode == kLabelTwoBytes) {
    pdlWriteString(device, LANG_HPGL2, "TD1");
    bool alternate = false;
    ULONG from = 0;
    for (ULONG i = 0; i < count; ++i) {
      BYTE endsLabel = alternate ? 0xFF : 0x03;
      if (bytes[i] != endsLabel) continue;
      // The byte would end the label: the label so far ends here and the other terminator
      // takes over.
      if (i > 0) {
        pdlWriteString(device, LANG_HPGL2, "LB");
        pdlWriteBytes(device, LANG_HPGL2, bytes + from, i - from);
        pdlWriteBytes(device, LANG_HPGL2, alternate ? terminators.alternate : terminators.normal,
                      terminators.length);
        from = i;
      }
      alternate = !alternate;
      pdlWriteString(device, LANG_HPGL2, "DT");
      pdlWriteBytes(device, LANG_HPGL2, alternate ? terminators.alternate : terminators.normal,
                    terminators.length);
    }
    pdlWriteString(device, LANG_HPGL2, "LB");
    pdlWriteBytes(device, LANG_HPGL2, bytes + from, count - from);
    pdlWriteBytes(device, LANG_HPGL2, alternate ? terminators.alternate : terminators.normal,
                  terminators.length);
    if (more) {
      device->hpgl.penPosition = {-1, -1};
      pdlMovePen(device, kMoveAbsolute, &pen);
    }
    if (alternate) pdlWriteString(device, LANG_HPGL2, "DT\x03;");
    pdlWriteString(device, LANG_HPGL2, "TD0");
  } else {
    pdlWriteString(device, LANG_HPGL2, "LB");
    pdlWriteBytes(device, LANG_HPGL2, bytes, count);
    if (more) pdlWriteString(device, LANG_HPGL2, "\r");
    pdlWriteBytes(device, LANG_HPGL2, terminators.normal, terminators.length);
  }
  // After a label the pen stands where its text ended, in the printer's coordinates; after a
  // carriage return or a repeated label that is not known.
  if (more)
    device->hpgl.penPosition = {-1, -1};
  else
    device->hpgl.penPosition = TextOnPage(device, text.run.next);
}

void FlushLabelRun(PclPdev* device) {
  PclTextState& text = device->text;
  POINTL start = text.run.start;
  CLIPOBJ* clip = text.clip;
  if (!clip || (clip->iDComplexity != DC_RECTANGLE && clip->iDComplexity != DC_COMPLEX)) {
    WriteLabel(device, start, nullptr, FALSE);
  } else if (clip->iDComplexity == DC_RECTANGLE) {
    WriteLabel(device, start, &clip->rclBounds, FALSE);
  } else {
    pdlForEachJoinedClipRect(clip, [&](const RECTL& rect) {
      if (pdlRectsIntersect(&rect, &text.box)) WriteLabel(device, start, &rect, TRUE);
      return true;
    });
  }
  text.mode = TEXT_LABEL;
}
