/*
 * Counts plays by name in one table shared by all MFeedback objects and passes each play on to
 * MComponentData's observer.
 */
#include "platform/sdk/touch/MFeedback.h"

#include <QHash>

#include "platform/sdk/touch/MComponentData.h"

namespace {

QHash<QString, int>& Plays() {
    static QHash<QString, int> plays;
    return plays;
}

}  // namespace

MFeedback::MFeedback(QObject* parent) : QObject(parent) {}

MFeedback::MFeedback(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

MFeedback::~MFeedback() = default;

int MFeedback::playCount(const QString& name) {
    // A name never played gives 0 and is not added.
    return Plays().value(name);
}

void MFeedback::resetPlayCounts() {
    Plays().clear();
}

void MFeedback::play() {
    // A new name starts at 0, so its first play gives 1.
    ++Plays()[name_];
    MComponentData::notify(QStringLiteral("feedback"), name_);
}
