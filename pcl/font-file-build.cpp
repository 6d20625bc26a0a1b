// The font-file build of FMESC_BUILD_FONT_FILE: the selected TrueType font downloaded whole in
// the font download record's sequences, described by a FontFileRecord that later jobs load as a
// font file.
#include "pcl/pcl-private.h"

FontFileBuild* BuildFontFile(PclPdev* device, FONTOBJ* fontObject, ULONG destination) {
  // placeholder: the font-file build (cmap walk, run table, widths, header and characters in
  // build form, height metrics); until then nothing is built.
  return nullptr;
}
