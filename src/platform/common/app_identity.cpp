/*
 * Defines the window and message-box title and the executable's path, empty until set.
 */
#include "platform/common/app_identity.h"

String AppTitle = u"Mirethorn";
std::string AppFile;
