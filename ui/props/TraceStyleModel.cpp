/*
 * Maps rows of the options list to finger-trace styles and back. Commit turns the stored name into
 * a row through SelectByName, and SetSelected clamps that row, applies it and writes the resulting
 * name back. InitTexts must list the rows in the order SetSelected decodes them: "None" first when
 * offered, then StyleNames.
 */
#include "ui/props/TraceStyleModel.h"

#include <QObject>

const char* const ZvPropModelTracePathStyle::kNoneName = "none";

ZvPropModelTracePathStyle::ZvPropModelTracePathStyle(const ZvTraceStylesRef& styles,
                                                     const ZvPropRef<IZvProp>& prop,
                                                     bool noneOffered)
    : ZvPropModelSelectable(prop), styles(styles), noneOffered(noneOffered) {}

QStringList ZvPropModelTracePathStyle::StyleNames() const {
    return styles ? styles->GetTracerNames() : QStringList();
}

void ZvPropModelTracePathStyle::Store(const QString& name) {
    if (const ZvPropRef<IZvPropSetterString> access = WriteString()) {
        access->Set(name);
    }
}

void ZvPropModelTracePathStyle::InitTexts() {
    label = QObject::tr("Style");
    description = QObject::tr("How to draw finger trace path");
    QList<QString> texts;
    if (noneOffered) {
        texts.append(QObject::tr("None"));
    }
    for (const QString& name : StyleNames()) {
        texts.append(styles->GetStyleDisplayName(name));
    }
    SetOptions(texts);
}

void ZvPropModelTracePathStyle::SetSelected(int index) {
    const int count = StyleNames().size();
    // With three styles the last row is 3 when "None" takes row 0, else 2; with neither styles nor
    // "None" it is -1 and the selection stays as it was.
    const int last = noneOffered ? count : count - 1;
    if (last < 0) {
        return;
    }
    index = index < 0 ? 0 : (index > last ? last : index);
    selected = index;
    if (noneOffered && index == 0) {
        if (styles) {
            styles->SetTraceVisible(false);
        }
        Store(QString::fromLatin1(kNoneName));
        return;
    }
    SelectTracer(noneOffered ? index - 1 : index);
}

// styles is not null here: a null one yields no names, so SetSelected returns early or takes the
// "None" row.
void ZvPropModelTracePathStyle::SelectTracer(int position) {
    styles->SetTraceVisible(true);
    styles->SetStyle(StyleNames().value(position));
    Store(styles->GetStyleName());
}

void ZvPropModelTracePathStyle::SelectByName(const QString& name) {
    const int position = StyleNames().indexOf(name);
    int index = 0;
    if (noneOffered) {
        // An unknown name has position -1, so adding 1 lands on "None" too.
        index = name == QLatin1String(kNoneName) ? 0 : position + 1;
    } else {
        index = position < 0 ? 0 : position;
    }
    SetSelected(index);
}

void ZvPropModelTracePathStyle::Commit() {
    const ZvPropRef<IZvPropSetterString> access = ReadString();
    SelectByName(access ? access->Get() : QString());
}
