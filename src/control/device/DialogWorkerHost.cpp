#include "control/device/DialogWorkerHost.h"
