#pragma once

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <string>

#include "support/GeneratedData.h"
#include "support/TempDir.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/FontLoader.h"

// Fonts for the UI tests that never lean on the host's default font (on the offscreen platform,
// whatever fontconfig picks): the generated data folder's DejaVu Sans. Header-only, so that the
// test binary's own generated-data folder is the one read. Tests using them skip without the
// generated data (ZORVO_SKIP_WITHOUT_GENERATED_DATA).
namespace zorvo::test {

constexpr const char* kTestFontName = "DejaVuSans";
constexpr const char* kTestBoldFontName = "DejaVuSans-Bold";

// The family of the generated DejaVuSans.ttf, registered once for the whole process (the file
// stays where it is while the tests run); empty without the generated data.
inline QString TestFontFamily() {
    static const QString family = [] {
        const QString path =
            QString::fromStdString(GeneratedDataDir()) + "/" + kTestFontName + ".ttf";
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// A counted font of the test family.
inline RefPtr<ZvFont> MakeTestFont(int pointSize, bool bold = false) {
    ZvFontRequest request;
    request.family = TestFontFamily();
    request.pointSize = pointSize;
    request.bold = bold;
    request.antialias = true;
    RefPtr<ZvFont> font(new ZvFont());
    font->SetFromRequest(request);
    return font;
}

// The loader's context over a temporary data folder holding copies of the two DejaVu font files:
// a configuration with the built-in defaults and the folders set, its data path resolver, the UI
// font (the test family at 12 points) and a resolution of 96 dots per inch.
class TestFontContext : public IZvFontContext {
public:
    static constexpr int kUiFontPoints = 12;
    static constexpr int kDpi = 96;

    TestFontContext() : font(TestFontFamily(), kUiFontPoints) {
        const QString source = QString::fromStdString(GeneratedDataDir());
        for (const char* name : {kTestFontName, kTestBoldFontName}) {
            const QString file = QString::fromLatin1(name) + ".ttf";
            QFile::copy(source + "/" + file, QString::fromStdString(data.File(file.toStdString())));
        }
        config = new ZvConfig(QString::fromStdString(data.File("ZorvoConfig.ini")));
        config->SetValue("dir.data", DataDir());
        config->SetValue("dir.user", QString::fromStdString(user.Path()) + "/");
        config->ApplyDefaults();
        resolver = CreateDataPathResolver(*config);
    }

    RefPtr<ZvConfig> GetConfig() override { return config; }
    RefPtr<ZvPathResolver> GetPathResolver() override { return resolver; }
    QFont GetFont() override { return font; }
    int PixelsToPoints(int pixels) override { return dpi < 1 ? 0 : pixels * 72 / dpi; }

    // The data folder, ending with "/".
    QString DataDir() const { return QString::fromStdString(data.Path()) + "/"; }
    ZvConfig& Config() { return *config; }
    void SetFont(const QFont& value) { font = value; }
    void SetDpi(int value) { dpi = value; }

private:
    TempDir data;
    TempDir user;
    RefPtr<ZvConfig> config;
    RefPtr<ZvPathResolver> resolver;
    QFont font;
    int dpi = kDpi;
};

}  // namespace zorvo::test
