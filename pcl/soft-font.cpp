// Soft fonts: the fonts the job downloads into the printer.
#include "pcl/pcl-private.h"

void pdlCarrySoftFonts(PclPdev* newDevice, PclPdev* oldDevice) {
  // placeholder: the soft-font list moves to the reset device.
}

void pdlDropSoftFonts(PclPdev* device) {
  // placeholder: the device's soft-font list is freed.
}

void pdlDeleteSoftFonts(PclPdev* device, LONG kind) {
  // placeholder: the job's temporary soft fonts (kinds 1 and 2) or all of them (3 and 4).
}

void pdlCarryLoadedFonts(PclPdev* newDevice, PclPdev* oldDevice) {
  // placeholder: the fonts the font-management escapes loaded move to the reset device.
}

void pdlPrepareFontDownloadJob(PclPdev* device) {
  // placeholder: the settings of a font-download job.
}
