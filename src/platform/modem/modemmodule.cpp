// The AT modem line, a module of its own: the program loads it when the phone dialer opens, so
// Qt SerialPort and udev stay out of the start.
#include "platform/modem/atmodemline.h"

extern "C" Q_DECL_EXPORT TelephonyLine *ambrellCreateModemLine() { return new AtModemLine; }
