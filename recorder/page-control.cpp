// Document and page control of a recording device.
#include "recorder/recorder-private.h"

// placeholder: the document's start
BOOL jfStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) { return FALSE; }

// placeholder: the page's start
BOOL jfStartPage(SURFOBJ* surface) { return FALSE; }

// placeholder: the page's end
BOOL jfSendPage(SURFOBJ* surface) { return FALSE; }

// placeholder: the document's end
BOOL jfEndDoc(SURFOBJ* surface, FLONG flags) { return FALSE; }

// placeholder: the page's start
BOOL jfStartPageBody(CorePdev* device, BOOL passThrough) { return FALSE; }

// placeholder: the page's end
LONG jfEndPage(CorePdev* device) { return 0; }

// placeholder: the page list
void jfFreePageList(JobFinishingState* state) {}
