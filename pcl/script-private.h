// The command-script interpreter's declarations beside the core's own: the shared script records
// and the picture frame the page set-up sends.
#ifndef VELMAR_PCL_SCRIPT_PRIVATE_H
#define VELMAR_PCL_SCRIPT_PRIVATE_H

#include "pcl/pcl-private.h"
#include "shared/command-script.h"
#include "shared/add-on.h"
#include "shared/model-descriptor.h"

// The picture frame in tenths of a decipoint: (printable dots + 1) x (36000 / dpi) / 5 on each
// axis, truncated.
struct PictureFrame {
  LONG widthTenths;
  LONG heightTenths;
};
PictureFrame pdlPictureFrameOf(LONG resolutionX, LONG resolutionY, const PageGeometry& geometry);
// "\e*pxY", then the frame as "\e*c<w>.<w>x<h>.<h>yT" in decipoints, in PCL.
void pdlWritePictureFrame(PclPdev* device, CompleteDevmode* settings, const PageGeometry* geometry);

#endif
