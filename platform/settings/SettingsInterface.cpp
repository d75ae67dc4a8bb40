/*
 * Reads and writes settings by integer id on top of the value models. SetControlValue,
 * GetControlValue and GetListItems first call SelectTraceStyleModels, then pick a model in a
 * switch and pass its raw pointer to a small helper that accepts null. Names and kinds come from
 * the kIds table instead, so a new id needs a row there as well as a case in the switches that
 * apply to it. The three text ids have no model: their texts come from the engine version and the
 * build's constants.
 */
#include "platform/settings/SettingsInterface.h"

#include <QStringList>

#include "platform/plugin/InputMethodSettingsBase.h"
#include "runtime/Version.h"

namespace {

using Kind = ZorvoInputMethodSettingsBase::ControlKind;

// Ties an id to its model name and control kind; GetControlName and GetControlKind both read it
// through FindId.
struct IdRow {
    int id;
    // "%1" stands for the current trace style's key.
    const char* name;
    Kind kind;
};

// The ids have a gap at 5, so a row's position is not its id: kTraceLength is 6 but sits at index
// 5. Look rows up with FindId, never by indexing.
const IdRow kIds[] = {
    {ZorvoSettingsInterface::kAutoSpace, "autospace", Kind::kOnOff},
    {ZorvoSettingsInterface::kAutoCaps, "autocaps", Kind::kOnOff},
    {ZorvoSettingsInterface::kPrediction, "prediction", Kind::kOnOff},
    {ZorvoSettingsInterface::kOperation, "operation", Kind::kInteger},
    {ZorvoSettingsInterface::kWordTimeout, "wordtimeout", Kind::kInteger},
    {ZorvoSettingsInterface::kTraceLength, "trace.pixels.max", Kind::kInteger},
    {ZorvoSettingsInterface::kTraceStyle, "trace.style", Kind::kChoice},
    {ZorvoSettingsInterface::kTraceColor, "trace.%1.color", Kind::kChoice},
    {ZorvoSettingsInterface::kTraceAlpha, "trace.%1.alpha", Kind::kInteger},
    {ZorvoSettingsInterface::kTraceThickness, "trace.%1.thickness", Kind::kInteger},
    {ZorvoSettingsInterface::kTraceFadeOut, "trace.%1.fadeout", Kind::kOnOff},
    {ZorvoSettingsInterface::kTraceExpiry, "trace.%1.expire", Kind::kOnOff},
    {ZorvoSettingsInterface::kLanguage, "lang", Kind::kChoice},
    {ZorvoSettingsInterface::kVersionText, "version", Kind::kText},
    {ZorvoSettingsInterface::kBuildStampText, "build", Kind::kText},
    {ZorvoSettingsInterface::kDistributionText, "distribution", Kind::kText},
    {ZorvoSettingsInterface::kShowSuggestion, "prediction.show.suggestion", Kind::kOnOff},
    {ZorvoSettingsInterface::kAutoCorrection, "prediction.auto.correction", Kind::kOnOff},
};

// Searches the table from the top and returns the first match. The pointer goes into a static
// array, so it stays valid and the caller must not free it. An id without a row, such as 5, gives
// null, which both callers test.
const IdRow* FindId(int id) {
    for (const IdRow& row : kIds) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The build's texts, kept as the platform keeps its constants.
const wchar_t kBuildDate[] = L"" __DATE__;  // "Mmm dd yyyy", the day space-padded
// The adjacent literals join into one wide string, which is the form QString::fromWCharArray
// takes.
const wchar_t kBuildTime[] = L"" __TIME__;  // "hh:mm:ss"
const wchar_t kDistributionNotice[] = L"DO NOT DISTRIBUTE";

// A null model drops the write silently. The commit flag adds an explicit Commit after the change;
// SetControlValue passes true for kAutoSpace and kAutoCaps and false for the other on/off ids.
void SetOnOff(IZvPropModelBinary* model, int value, bool commit) {
    if (model) {
        model->SetChecked(value != 0);
        if (commit) {
            model->Commit();
        }
    }
}

// Passes the number on unchecked, as the range belongs to the model. Of the integer ids only
// kOperation asks for the extra Commit.
void SetInteger(IZvPropModelInt* model, int value, bool commit) {
    if (model) {
        model->SetValue(value);
        if (commit) {
            model->Commit();
        }
    }
}

// The value is an index into the model's options, the same number Choice reads back.
void SetChoice(IZvPropModelSelectable* model, int value) {
    if (model) {
        model->SetSelected(value);
    }
}

// Yields exactly 0 or 1. A missing model reads as 0, so a caller cannot tell it from a setting
// that is off.
int OnOff(const IZvPropModelBinary* model) {
    return model && model->IsChecked() ? 1 : 0;
}
int Integer(const IZvPropModelInt* model) {
    return model ? model->GetValue() : 0;
}
// A missing model gives 0, which is also the index of a first option; Options returns an empty
// list in that case and so tells the two apart.
int Choice(const IZvPropModelSelectable* model) {
    return model ? model->GetSelected() : 0;
}
QStringList Options(const IZvPropModelSelectable* model) {
    return model ? QStringList(model->GetOptions()) : QStringList();
}

}  // namespace

ZorvoSettingsInterface::ZorvoSettingsInterface(const RefPtr<ZvAppContext>& context,
                                               QGraphicsItem* parent)
    : MWidget(parent), ZvSettingsBase(context) {}

ZorvoSettingsInterface::~ZorvoSettingsInterface() = default;

bool ZorvoSettingsInterface::BuildPage() {
    return true;
}

void ZorvoSettingsInterface::SetControlValue(int id, int value, int /*unused*/) {
    // The per-style models follow the style in use, or a write before any read would be lost.
    SelectTraceStyleModels();
    // The text ids 14 to 16 have no case here, so writing to them falls through to the default and
    // changes nothing.
    switch (id) {
        case kAutoSpace: SetOnOff(autoSpaceModel.Get(), value, true); break;
        case kAutoCaps: SetOnOff(autoCapsModel.Get(), value, true); break;
        case kPrediction: SetOnOff(predictionModel.Get(), value, false); break;
        case kOperation: SetInteger(operationModel.Get(), value, true); break;
        case kWordTimeout: SetInteger(wordTimeoutModel.Get(), value, false); break;
        case kTraceLength: SetInteger(traceLengthModel.Get(), value, false); break;
        case kTraceStyle: SetChoice(traceStyleModel.Get(), value); break;
        case kTraceColor: SetChoice(colorSwitch.Get(), value); break;
        case kTraceAlpha: SetInteger(opacitySwitch.Get(), value, false); break;
        case kTraceThickness: SetInteger(thicknessSwitch.Get(), value, false); break;
        case kTraceFadeOut: SetOnOff(fadeOutSwitch.Get(), value, false); break;
        case kTraceExpiry: SetOnOff(expirySwitch.Get(), value, false); break;
        case kLanguage: SetChoice(langModel.Get(), value); break;
        case kShowSuggestion: SetOnOff(showSuggestionModel.Get(), value, false); break;
        case kAutoCorrection: SetOnOff(autoCorrectionModel.Get(), value, false); break;
        default: break;
    }
}

// Selects the per-style models first, so ids 8 to 12 answer for the style in use now and not for
// the one at the previous call. Text ids and unknown ids give 0.
int ZorvoSettingsInterface::GetControlValue(int id) {
    SelectTraceStyleModels();
    switch (id) {
        case kAutoSpace: return OnOff(autoSpaceModel.Get());
        case kAutoCaps: return OnOff(autoCapsModel.Get());
        case kPrediction: return OnOff(predictionModel.Get());
        case kOperation: return Integer(operationModel.Get());
        case kWordTimeout: return Integer(wordTimeoutModel.Get());
        case kTraceLength: return Integer(traceLengthModel.Get());
        case kTraceStyle: return Choice(traceStyleModel.Get());
        case kTraceColor: return Choice(colorSwitch.Get());
        case kTraceAlpha: return Integer(opacitySwitch.Get());
        case kTraceThickness: return Integer(thicknessSwitch.Get());
        case kTraceFadeOut: return OnOff(fadeOutSwitch.Get());
        case kTraceExpiry: return OnOff(expirySwitch.Get());
        case kLanguage: return Choice(langModel.Get());
        case kShowSuggestion: return OnOff(showSuggestionModel.Get());
        case kAutoCorrection: return OnOff(autoCorrectionModel.Get());
        default: return 0;
    }
}

QStringList ZorvoSettingsInterface::GetListItems(int id) {
    SelectTraceStyleModels();
    switch (id) {
        case kTraceStyle: return Options(traceStyleModel.Get());
        case kTraceColor: return Options(colorSwitch.Get());
        case kLanguage:
            if (langModel) {
                langModel->InitTexts();
            }
            return Options(langModel.Get());
        default: return QStringList();
    }
}

// Needs no models and therefore skips SelectTraceStyleModels. An id that is not a text gives a
// null QString.
QString ZorvoSettingsInterface::GetTextValue(int id) {
    switch (id) {
        case kVersionText: return VersionText();
        case kBuildStampText: return BuildStampText();
        case kDistributionText: return QString::fromWCharArray(kDistributionNotice);
        default: return QString();
    }
}

// Fills the style key into the table's pattern: with a current key of "abc", id 10 turns
// "trace.%1.thickness" into "trace.abc.thickness". The colour switch supplies the key for all five
// per-style ids.
QString ZorvoSettingsInterface::GetControlName(int id) {
    const IdRow* row = FindId(id);
    if (!row) {
        return QString();
    }
    const QString name = QString::fromLatin1(row->name);
    // Names without a placeholder return early, because QString::arg prints a warning when it
    // finds nothing to replace.
    if (!name.contains(QLatin1String("%1"))) {
        return name;
    }
    SelectTraceStyleModels();
    return name.arg(colorSwitch ? colorSwitch->GetCurrentKey() : QString());
}

// Static, since the kind depends on the table alone; it can be asked before any models exist.
int ZorvoSettingsInterface::GetControlKind(int id) {
    const IdRow* row = FindId(id);
    return row ? row->kind : Kind::kNoControl;
}

QString ZorvoSettingsInterface::VersionText() {
    // Four numbers, the missing ones 0.
    QStringList parts = QString::fromLatin1(GetEngineVersion()).split(QLatin1Char('.'));
    while (parts.size() < 4) {
        parts << QStringLiteral("0");
    }
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

// Reorders the compiler's date to day-month-year and appends the time: "Mmm  5 yyyy" with
// "hh:mm:ss" becomes "05-Mmm-yyyy_hh:mm:ss".
QString ZorvoSettingsInterface::BuildStampText() {
    const QString date = QString::fromWCharArray(kBuildDate);
    // A day below 10 is padded with a space, which leaves two spaces in a row. Without
    // simplified() the split would yield four parts and the check below would reject the date.
    const QStringList parts = date.simplified().split(QLatin1Char(' '));
    if (parts.size() != 3) {
        return date;
    }
    // The arg overload with several strings replaces the markers in one pass, so text already
    // inserted is not searched for markers again.
    return QStringLiteral("%1-%2-%3_%4")
        .arg(parts[1].rightJustified(2, QLatin1Char('0')), parts[0], parts[2],
             QString::fromWCharArray(kBuildTime));
}
