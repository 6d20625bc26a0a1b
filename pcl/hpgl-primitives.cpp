// The HP-GL/2 building blocks of the vector output: PE numbers, pen moves, line attributes, merge
// control, input window and pixel placement.
#include "pcl/pcl-private.h"

// placeholder: the HP-GL/2 primitives; until then nothing is sent.
void pdlEncodePE(PclPdev* device, const POINTL* pair) {}
void pdlMovePen(PclPdev* device, ULONG kind, const POINTL* point) {}
void pdlSetLineAttributes(PclPdev* device, XFORMOBJ* transform, const LINEATTRS* attributes) {}
void pdlSetMergeControl(PclPdev* device, BYTE code) {}
void pdlSetMix(PclPdev* device, MIX mix) {}
void pdlSetTextMix(PclPdev* device, MIX mix) {}
void pdlSetInputWindow(PclPdev* device, const RECTL* rectangle) {}
void pdlSetPixelPlacement(PclPdev* device, ULONG value) {}
