/*
 * Holds the host interface's constructor and destructor, which add no behaviour.
 */
#include "platform/sdk/im/MAbstractInputMethodHost.h"

MAbstractInputMethodHost::MAbstractInputMethodHost(QObject* parent) : QObject(parent) {}

MAbstractInputMethodHost::~MAbstractInputMethodHost() = default;
