/*
 * Counts the living guards, so an inner dialog's end leaves the flag raised.
 */
#include "shell/messageboxflag.h"

namespace {
int g_messageBoxDepth = 0;
}

bool isMessageBoxUp() { return g_messageBoxDepth > 0; }

MessageBoxUpGuard::MessageBoxUpGuard() { ++g_messageBoxDepth; }
MessageBoxUpGuard::~MessageBoxUpGuard() { --g_messageBoxDepth; }
