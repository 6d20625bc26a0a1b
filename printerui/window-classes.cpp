// The driver's own window classes, registered while VelmarU is in a process.
#include <windows.h>

#include "printerui/printerui-private.h"

BOOL RegisterDriverWindowClasses(HINSTANCE module) {
  // placeholder: registering "Velmarita", "CustomControl_pcl5" and "MsgPuntWnd_pcl5" with their
  // window procedures (the icon button, the container and the forwarder), which are still to come.
  return TRUE;
}

void UnregisterDriverWindowClasses(HINSTANCE module) {
  // placeholder: unregistering the driver's window classes, once they are registered.
}
