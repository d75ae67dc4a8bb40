#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "ui/props/PropInterfaces.h"
#include "ui/props/PropModels.h"
#include "ui/runtime/RefCounted.h"

// What the trace-style setting asks of the finger-trace styles: the path tracer manager, which
// lies above the settings, implements it.
class IZvTraceStyles : public IRefCounted {
public:
    // The style names in the order they were registered.
    virtual QStringList GetTracerNames() const = 0;
    // The current style's name.
    virtual QString GetStyleName() const = 0;
    virtual void SetStyle(const QString& name) = 0;
    virtual void SetTraceVisible(bool visible) = 0;
    // The name the settings screen shows for the style (its tracer's display name).
    virtual QString GetStyleDisplayName(const QString& name) const = 0;
};

using ZvTraceStylesRef = ZvPropRef<IZvTraceStyles>;

// The choice of the finger-trace style over the text property "trace.style": "None" first when
// it is offered (no finger trace, stored as "none"), then the styles in the order of their names.
// Choosing applies the style (or hides the trace) and stores what it applied; Commit selects the
// stored name, so a name that is no style selects "None", or the first style without it.
class ZvPropModelTracePathStyle : public ZvPropModelSelectable {
public:
    // The stored text of the "None" option.
    static const char* const kNoneName;

    ZvPropModelTracePathStyle(const ZvTraceStylesRef& styles, const ZvPropRef<IZvProp>& prop,
                              bool noneOffered);

    // "Style", "How to draw finger trace path", and the options.
    void InitTexts() override;
    // Clamped into the options; -1 until the first selection. Without any option nothing
    // happens.
    void SetSelected(int index) override;
    int GetSelected() const override { return selected; }
    // Exact names; "none" is "None" when that is offered.
    void SelectByName(const QString& name);
    void Commit() override;

    bool IsNoneOffered() const { return noneOffered; }

private:
    void SelectTracer(int position);
    QStringList StyleNames() const;
    void Store(const QString& name);

    ZvTraceStylesRef styles;
    int32_t selected = -1;
    bool noneOffered;
};
