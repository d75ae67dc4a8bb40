// The application context's locale answers: the language codes and names of the platform's input
// locale and of the system locale, and the engine language that follows them.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>

#include "ui/context/AppContext.h"
#include "ui/context/Resource.h"
#include "ui/engine/LangInfo.h"
#include "ui/util/Languages.h"

namespace {

// The keyboard's input locale: the platform input method's, else the default locale (a program
// without a GUI application has no input method).
QLocale InputLocale() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
        QGuiApplication::inputMethod() != nullptr) {
        return QGuiApplication::inputMethod()->locale();
    }
    return QLocale();
}

}  // namespace

QString ZvAppContext::LocaleCode(const QLocale& locale) {
    return LanguageCodeForLocale(
        {static_cast<int>(locale.language()), static_cast<int>(locale.country())});
}

QStringList ZvAppContext::LocaleNameParts(const QLocale& locale) {
    return locale.name().split(QLatin1Char('_'), Qt::KeepEmptyParts);
}

QString ZvAppContext::GetInputLocale() {
    return LocaleCode(InputLocale());
}

void ZvAppContext::OnLanguageCode(const QString& /*code*/) {}

QStringList ZvAppContext::GetLocaleNames() {
    return LocaleNameParts(InputLocale());
}

QString ZvAppContext::GetSystemLocaleCode() {
    return LocaleCode(QLocale::system());
}

QStringList ZvAppContext::GetSystemLocaleNames() {
    return LocaleNameParts(QLocale());
}

void ZvAppContext::PublishCurrentLanguage() {
    const ZvFaceRef<IZvLang> languages = engine ? engine->GetLanguages() : ZvFaceRef<IZvLang>();
    if (languages) {
        OnLanguageCode(languages->GetCodeAt(languages->GetCurrentIndex()));
    }
}

void ZvAppContext::SelectInputLocaleLanguage() {
    const QString code = GetInputLocale();
    if (code.isEmpty() || !engine) {
        return;
    }
    const ZvFaceRef<IZvLang> languages = engine->GetLanguages();
    if (!languages) {
        return;
    }
    const int index = languages->IndexOfCode(code);
    if (index >= 0) {
        languages->SetCurrentIndex(index);
        languages->Commit();
    }
}

Str ZvAppContext::GetResourceString(int id) {
    const ZvFaceRef<IZvResource> resource = engine ? engine->GetResource() : ZvFaceRef<IZvResource>();
    return resource ? resource->GetString(id) : Str();
}
