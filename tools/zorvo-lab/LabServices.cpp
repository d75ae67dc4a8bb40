#include "LabServices.h"

#include <QDateTime>
#include <cstdio>
#include <cstdlib>

namespace zorvo {

void LabOS::GetLocalTime(ZVTimeRecord& time) {
    const QDateTime now = QDateTime::currentDateTime();
    time.year = uint16_t(now.date().year());
    time.month = uint16_t(now.date().month());
    time.day = uint16_t(now.date().day());
    time.hour = uint16_t(now.time().hour());
    time.minute = uint16_t(now.time().minute());
    time.second = uint16_t(now.time().second());
    time.milliseconds = uint16_t(now.time().msec());
}

void LabOS::ShowMessage(const Str& text) {
    char* utf8 = text.ToUtf8(nullptr, -1);
    std::fprintf(stderr, "engine message: %s\n", utf8 != nullptr ? utf8 : "");
    std::free(utf8);
}

}  // namespace zorvo
