// zorvo-lab choicebar: the word choice bar with eleven candidates (the first
// the engine's default, the last flagged for the add icon), filled in batches,
// the second item highlighted, drawn through a graphics view at scroll 0 and
// scrolled to the last item's end, in DejaVu Sans with the built-in
// configuration. With --list, the engine's own list as "paint" records it for
// a tapped word, replayed into the choice-list control on an image.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DriveHost.h"
#include "DriveScript.h"
#include "LabFontContext.h"
#include "LabPanelContext.h"
#include "LabServices.h"
#include "LabSheet.h"
#include "PaintRecorder.h"
#include "ToolCommand.h"
#include "runtime/Bridge.h"
#include "runtime/ObjectFactory.h"
#include "runtime/Str.h"
#include "statemachine/ChoiceListController.h"
#include "statemachine/EngineInterface.h"
#include "statemachine/InputWindowController.h"
#include "ui/choice/ChoiceListControl.h"
#include "ui/choice/ChoiceWidget.h"
#include "ui/config/Config.h"
#include "ui/config/DataPaths.h"
#include "ui/files/PathResolver.h"
#include "ui/graphics/Bitmap.h"
#include "ui/graphics/FontLoader.h"
#include "ui/panel/GestureRecognizers.h"
#include "ui/util/Screen.h"
#include "ui/util/Strings.h"

namespace zorvo {

namespace {

constexpr const char* kFontName = "DejaVuSans";
constexpr int kDefaultWidth = 480;
// The keyboard the bar sits on: its height sets the items' minimum height (15
// %).
constexpr int kKeyboardHeight = 320;
constexpr int kHighlightWaitMs = 120;
// Zero-based index of the eleventh candidate that RunBar builds. It has to follow the list when
// words are added or removed there, since the final scroll goes to this item.
constexpr int kLastItem = 10;
constexpr const char* kTappedWord = "hello";
const QColor kListGround(0x20, 0x20, 0x20);

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorvo-lab choicebar: %s\n", message.c_str());
    return 1;
}

std::string Utf8Of(const QString& text) {
    return text.toUtf8().toStdString();
}

// The bar's context: the built-in configuration pointed at the data folder, its
// font loader and the images of its images folder.
class ChoiceBarContext : public LabPanelContext {
public:
    // The user folder passed in supplies the configuration's file path. Inside the body, data is
    // the parameter, which hides the member of the same name.
    ChoiceBarContext(const QString& data, const QString& user)
        : LabPanelContext(QDir(user).absoluteFilePath("ZorvoConfig.ini")), data(data) {
        config->ApplyDefaults();
        config->SetValue("dir.data", QDir(data).absolutePath() + "/");
        config->SetValue("dir.user", QDir(user).absolutePath() + "/");
        // The resolver is built from the configuration, so the two folder values are set before
        // this line. The loader then receives a plain pointer to this font context.
        fontContext.reset(new LabFontContext(config, CreateDataPathResolver(*config)));
        loader = new ZvFontLoader(fontContext.get());
    }
    // The loader was made from a bare pointer to fontContext, so its reference is dropped here
    // while the font context still exists.
    ~ChoiceBarContext() override { loader.Release(); }

    // The loader's font files and the UI font; false when DejaVu Sans does not
    // load.
    bool LoadFonts() {
        // LoadFont reports failure with a non-zero result, hence the inverted look of this test.
        if (loader->LoadFont(kFontName)) {
            return false;
        }
        fontContext->SetFont(QFont(loader->GetFontFamily(kFontName), 12));
        // The font is set application-wide as well as in the font context, so the Qt application
        // has to exist before LoadFonts is called.
        QApplication::setFont(fontContext->GetFont());
        return true;
    }

    ZvFaceRef<IZvFontLoader> GetFontLoader() override { return loader.Get(); }
    RefPtr<ZvBitmap> GetBitmap(const QString& name, const QSize& size, int scaleMode, int /*flags*/,
                               const QString& /*extension*/) override {
        // The extension argument is ignored: the file's ending comes from the configuration
        // through ImagePath. A file that is absent or cannot be decoded gives an empty reference.
        QImage image(ImagePath(name));
        if (image.isNull()) {
            return {};
        }
        // With both sides of size positive, scale mode 1 shrinks an image that is too large and
        // keeps its proportions, while other modes stretch it to the exact size. A 100 x 50 image
        // asked for at 40 x 40 becomes 40 x 20 in mode 1 and 40 x 40 otherwise. In mode 1 a 20 x
        // 10 image stays as it is, and a zero or negative side leaves the image at its own size in
        // both cases.
        if (size.width() > 0 && size.height() > 0 && scaleMode != 1 && image.size() != size) {
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else if (size.width() > 0 && size.height() > 0 &&
                   (image.width() > size.width() || image.height() > size.height())) {
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        return new ZvBitmap(image);
    }
    RefPtr<ZvBitmap> GetBitmapUnscaled(const QString& name) override {
        const QImage image(ImagePath(name));
        return image.isNull() ? RefPtr<ZvBitmap>() : RefPtr<ZvBitmap>(new ZvBitmap(image));
    }

private:
    QString ImagePath(const QString& name) const {
        // The fallbacks "images" and "png" apply when the configuration has no value, so a name
        // such as "add" then leads to images/add.png under the data folder.
        return QDir(data).absoluteFilePath(config->GetString("folder.name.image", "images") + "/" +
                                           name + "." + config->GetString("images.fileext", "png"));
    }

    QString data;
    // Declared before loader because members are destroyed in reverse order, and the loader was
    // given a pointer to this object.
    std::unique_ptr<LabFontContext> fontContext;
    RefPtr<ZvFontLoader> loader;
};

RefPtr<ZvCandidateItem> Candidate(const char* text, uint16_t kind, uint16_t flags) {
    uint8_t bytes[4];
    // Packs the two 16-bit values in the machine's own byte order, kind in bytes 0 and 1 and flags
    // in bytes 2 and 3. On a little-endian machine kind 1 with flags 0 gives 01 00 00 00.
    std::memcpy(bytes, &kind, sizeof kind);
    std::memcpy(bytes + 2, &flags, sizeof flags);
    return new ZvCandidateItem(QString::fromUtf8(text), bytes);
}

// Turns the event loop for the time, so that the animations run.
void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // A pass can return early when no event is pending, so the loop keeps turning until the
        // clock reaches ms. The 5 ms limit keeps a busy queue from holding one pass for long,
        // though a slow handler can still overrun the total.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

QImage GrabView(QGraphicsScene& scene, const QSize& size) {
    QGraphicsView view(&scene);
    // Without a frame and scroll bars the viewport fills the whole widget, so the grabbed image
    // shows the scene at one pixel per unit with nothing covering its edges.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pins the view to the scene's origin. Otherwise the view would follow the bounds of the
    // scene's items, and content reaching past the bar could shift the picture.
    view.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    view.resize(size);
    return view.grab().toImage();
}

QString EndFile(const QString& out) {
    // The complete base name keeps inner dots: "bar.v2.png" becomes "bar.v2-end.png" in the same
    // folder.
    const QFileInfo info(out);
    return info.dir().absoluteFilePath(info.completeBaseName() + "-end." + info.suffix());
}

int RunBar(ChoiceBarContext& context, int width, const QString& out) {
    // Set before the bar is created, so the value is in place whenever the bar reads it.
    context.GetConfig()->SetValue("choice.batch.add.enable", "true");
    RegisterGestureRecognizers(*context.GetConfig());
    QGraphicsScene scene;
    auto* bar = new ZvChoiceWidget(ZvPanelContextRef(&context), Qt::Horizontal);
    // The scene takes ownership, so the bar is not deleted by hand. It goes with the scene at the
    // end of this function, while the caller's context is still alive.
    scene.addItem(bar);
    bar->ApplyItemDims(QSizeF(width, kKeyboardHeight));
    bar->UpdateSizeHints(QSizeF(width, 0));

    ZvCandidateItems list;
    // The default item comes first with kind 1, nine plain words follow with kind 0, and the
    // flagged one closes the list, which gives indexes 0 to 10.
    list << Candidate("hello", 1, 0);
    for (const char* word :
         {"help", "hell", "held", "helps", "jelly", "hallo", "helot", "yellow", "hellish"}) {
        list << Candidate(word, 0, 0);
    }
    list << Candidate("hellooo", 0, ZvChoiceItem::kAddIcon);
    bar->SetItems(list);
    // Read before the next batch is asked for, so that the printed line can show the count on both
    // sides of that call.
    const int filled = bar->GetAddedCount();
    bar->AddBatchTimer();  // the batch a finger on an item would start
    std::printf("items %d filled %d then %d\n", bar->GetItemCount(), filled, bar->GetAddedCount());

    const QSizeF hint = bar->effectiveSizeHint(Qt::PreferredSize);
    bar->resize(width, hint.height());
    // Qt normally runs a pending layout from a later event. Activating it directly gives the items
    // their places before the content size is adjusted from them.
    bar->GetContentWidget()->layout()->activate();
    bar->AdjustContentSize();
    bar->ItemAt(1)->SetHighlighted(true);
    Wait(kHighlightWaitMs);
    // Taken after the resize and with the height cut to whole pixels. Both grabs use this size, so
    // the two images match.
    const QSize size(width, int(bar->size().height()));
    for (int i = 0; i < bar->GetItemCount(); ++i) {
        const ZvChoiceItem* item = bar->ItemAt(i);
        std::printf("item %d \"%s\" kind %s x %d width %d\n", i, Utf8Of(item->GetText()).c_str(),
                    item == bar->GetDefaultItem() ? "default" : "plain", int(item->pos().x()),
                    int(item->size().width()));
    }
    std::printf("bar %d x %d, friction %g\n", size.width(), size.height(),
                double(bar->GetItemFriction()));
    const QImage start = GrabView(scene, size);
    if (!SaveSheet("choicebar", start, out)) {
        return 1;
    }
    PrintSheetWritten(start, out);
    // Comes after the first grab because both images are taken from the same scene. The position
    // is read straight back, without turning the event loop in between.
    bar->ScrollToItemEnd(kLastItem, -1, 0);
    std::printf("scrolled to the end of item %d: scroll position %d\n", kLastItem,
                int(bar->GetScrollPosition().x()));
    const QImage end = GrabView(scene, size);
    if (!SaveSheet("choicebar", end, EndFile(out))) {
        return 1;
    }
    PrintSheetWritten(end, EndFile(out));
    return 0;
}

// --- the engine's own list ---

// The host's factory with the choice list's calls recorded.
class ListFactory : public DriveFactory {
public:
    // Keeps a reference, so the log has to outlive the factory and the handlers it makes.
    // RecordList declares its log outside the host's block for that reason.
    explicit ListFactory(PaintLog& log) : log(log) {}
    ZVChoiceListHandler* CreateChoiceListHandler() override {
        // The base factory's handler is wrapped, not replaced, and is handed to the recorder
        // together with the log.
        return new RecordingChoiceListHandler(log, DriveFactory::CreateChoiceListHandler());
    }

private:
    PaintLog& log;
};

// A host of the control that paints into an image.
class ImageHost : public IZvWidget, public RefCounted {
public:
    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }
    void SetContext(IZvWidgetContext* /*context*/) override {}
    void Close() override {}
    // Stores the rectangle without touching the image. GetSize and GetScreenGeometry answer from
    // the image, which RunList sizes before the control is made.
    void SetGeometry(const ZVRect& rect) override { geometry = rect; }
    void Resize(int /*width*/, int /*height*/) override {}
    void SetSizeFlexible(bool /*flexible*/) override {}
    void SetFocusMode(int /*mode*/) override {}
    QSize GetSize() override { return image.size(); }
    ZVRect GetGeometry() override { return geometry; }
    ZVRect GetScreenRect() override { return geometry; }
    ZVRect GetScreenGeometry() override { return {0, 0, image.width(), image.height()}; }
    void SetPos(int /*x*/, int /*y*/) override {}
    bool IsMouseGrabber() override { return false; }
    bool IsVisible() override { return visible; }
    void SetVisible(bool value) override { visible = value; }
    void Update() override {}
    void InvalidateRect(const ZVRect& /*rect*/) override {}
    void Invalidate() override {}
    void UpdateRect(const ZVRect& /*rect*/) override {}
    void NotifyReady(int /*value*/) override {}
    void SetHostFlag(int /*flag*/) override {}
    void NotifyPrimaryTouch(bool /*down*/) override {}
    RefPtr<ZvDrawContext> BeginPaint() override {
        // Paint calls may nest. The first one opens the painter and inner ones get the same
        // surface, so begin, begin, end, end opens one painter and closes it at the second end.
        // The image must not be replaced while depth is above zero.
        if (depth++ == 0) {
            painter.reset(new QPainter(&image));
            surface = new ZvDrawContext(painter.get(), 1, image.size());
        }
        return surface;
    }
    void EndPaint() override {
        // An end without a matching begin is ignored, so depth cannot fall below zero. The surface
        // is released before the painter because it was built on the painter's bare pointer.
        if (depth > 0 && --depth == 0) {
            surface.Release();
            painter.reset();
        }
    }

    QImage image;
    ZVRect geometry;
    bool visible = false;

private:
    std::unique_ptr<QPainter> painter;
    RefPtr<ZvDrawContext> surface;
    int depth = 0;
};

// The bridge's alignment flags of the engine's alignment index.
int BridgeAlignment(int index) {
    // Index 1 and unknown values both give horizontal centring, so an unexpected index in a
    // recorded DrawText still draws.
    switch (index) {
        case 0:
            return zorvo::kAlignLeft;
        case 1:
            return zorvo::kAlignHCenter;
        case 2:
            return zorvo::kAlignRight;
        default:
            return zorvo::kAlignHCenter;
    }
}

// What the engine drew of its own list for the tapped word, and where it placed the list.
struct RecordedList {
    std::vector<PaintCall> calls;
    ZVRect window;
};

// Runs the engine as "paint" does: on the tools' host without a Qt application, whose event
// queue the host pumps itself. An empty text, or what went wrong.
std::string RecordList(const char* data, const char* user, RecordedList& recorded) {
    const std::string problem = SetLabFolders(data, user);
    if (!problem.empty()) {
        return problem;
    }
    PaintLog log;
    // These two names refer into the caller's struct, so a later failure can leave it partly
    // filled. The returned text decides whether it may be used.
    std::vector<PaintCall>& calls = recorded.calls;
    ZVRect& window = recorded.window;
    {
        DriveHost host([&log] { return new ListFactory(log); });
        DriveSession session(host, stdout);
        std::string why;
        if (!session.Begin(why)) {
            return why;
        }
        // What the host's window does when it takes its size: the keys get their places.
        ZVObjectFactory* factory = GetObjectFactory();
        // Inside this block window is the engine's controller and hides the rectangle of the same
        // name above. Without a factory or controller the step is skipped.
        if (ZVInputWindowController* window =
                factory != nullptr ? factory->GetInputWindowController() : nullptr) {
            window->OnScreenResized();
            RedrawInputWindow();
            // Pumps until a pass handles no event, so the resize and redraw have settled before
            // the script lines run.
            while (host.PumpEvents() > 0) {
            }
        }
        // The tap comes last so that the two lines before it are already in effect. The first line
        // that fails ends the run with its reason.
        for (const std::string& line : {std::string("caps none"), std::string("setting 15 1"),
                                        std::string("tap ") + kTappedWord}) {
            if (!session.Run(line, why)) {
                return why;
            }
        }
        // This batch serves to find the list's rectangle and nothing else. A later InvalidateRect
        // overwrites an earlier one, so the last one with at least four numbers wins.
        for (const PaintCall& call : log.Take()) {
            if (call.name == "InvalidateRect" && call.ints.size() >= 4) {
                window = {call.ints[0], call.ints[1], call.ints[2], call.ints[3]};
            }
        }
        const ZVChoiceListController* list =
            factory != nullptr ? factory->GetChoiceListController() : nullptr;
        if (list == nullptr || !list->IsVisible()) {
            session.End();
            return "the engine's own list does not show after a tapped word";
        }
        // Asks for a paint explicitly and drains the queue, so that the calls taken next include a
        // complete drawing of the list.
        PaintChoiceList();
        while (host.PumpEvents() > 0) {
        }
        calls = log.Take();
        session.End();
    }
    // RunList makes its image from this rectangle, so an empty one is reported here instead of
    // leading to an image without pixels.
    return window.IsEmpty() ? "the engine placed no list window" : "";
}

int RunList(ChoiceBarContext& context, const RecordedList& recorded, const QString& out) {
    const std::vector<PaintCall>& calls = recorded.calls;
    const ZVRect& window = recorded.window;
    context.GetConfig()->SetValue("kb.debug.gridlines", "1");
    RefPtr<ImageHost> host(new ImageHost());
    host->image = QImage(window.right - window.left, window.bottom - window.top,
                         QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the ground is laid before the replay. Places that no
    // call paints keep this colour.
    host->image.fill(kListGround);
    RefPtr<ZvChoiceListControl> control(
        new ZvChoiceListControl(ZvPanelContextRef(&context), host.Get()));
    control->Initialize();
    int texts = 0, polygons = 0, images = 0;
    for (const PaintCall& call : calls) {
        const std::vector<int>& v = call.ints;
        const Str text(call.text.c_str());
        // Calls are matched by name and by having enough numbers. Others, such as InvalidateRect,
        // are passed over but still count in the total printed below.
        if (call.name == "BeginPaint") {
            control->BeginPaint();
        } else if (call.name == "EndPaint") {
            control->EndPaint();
        } else if (call.name == "SetBackground" && !v.empty()) {
            // The record holds signed numbers, and the cast restores the bit pattern: a stored -1
            // becomes 0xFFFFFFFF.
            control->SetBackgroundColor(unsigned(v[0]));
        } else if (call.name == "DrawText" && v.size() >= 7) {
            // The first four numbers are the rectangle. The 0 between v[4] and v[5] is fixed here
            // and does not come from the record.
            control->DrawText(text, {v[0], v[1], v[2], v[3]}, unsigned(v[4]), 0, v[5],
                              BridgeAlignment(v[6]));
            ++texts;
        } else if (call.name == "FillPolygon" && !v.empty()) {
            QVector<QPoint> points;
            // The numbers are x, y pairs followed by one last value for DrawPolygon. A triangle
            // has seven: the loop takes pairs at 0, 2 and 4, stops at 6 because 7 is not below 7,
            // and v[6] is passed on below.
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                points.append(QPoint(v[i], v[i + 1]));
            }
            control->DrawPolygon(points, unsigned(v.back()));
            ++polygons;
        } else if (call.name == "DrawImage" && v.size() >= 2) {
            control->DrawImage(text, v[0], v[1]);
            ++images;
        } else if (call.name == "DrawTiledImage" && v.size() >= 3) {
            control->DrawTiledImage(text, v[0], v[1], v[2]);
            ++images;
        }
    }
    // Closing the control does not lose the picture: the host's own Close does nothing, and the
    // reference held here keeps its image for the save.
    control->Close(true);
    std::printf(
        "list: window %d,%d %d x %d, %zu calls replayed: %d texts, %d polygons, "
        "%d images, gridlines on\n",
        window.left, window.top, window.right - window.left, window.bottom - window.top,
        calls.size(), texts, polygons, images);
    if (!SaveSheet("choicebar", host->image, out)) {
        return 1;
    }
    PrintSheetWritten(host->image, out);
    return 0;
}

int RunChoiceBarCommand(const std::vector<std::string>& args) {
    QString data, out, listOut, user;
    int width = kDefaultWidth;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        // Takes --width out before the path options are read. When it is the last argument and has
        // no value, it stays in paths and is left to ReadPathOptions.
        if (args[i] == "--width" && i + 1 < args.size()) {
            width = std::atoi(args[++i].c_str());
        } else {
            paths.push_back(args[i]);
        }
    }
    if (!ReadPathOptions(
            "choicebar", paths,
            {{"--data", &data}, {"--out", &out}, {"--list", &listOut}, {"--user", &user}})) {
        return 2;
    }
    // Text that is not a number makes atoi return 0, which the width test turns away. --list needs
    // --user, while --user without --list has no effect. Usage errors return 2 and failures during
    // the run return 1.
    if (data.isEmpty() || out.isEmpty() || width < 1 || (!listOut.isEmpty() && user.isEmpty())) {
        std::fprintf(stderr,
                     "usage: zorvo-lab choicebar --data DIR --out FILE.png [--width 480] "
                     "[--list LIST.png --user DIR]\n");
        return 2;
    }
    RecordedList recorded;
    // Has to stay above the creation of the Qt application, since the recording pumps its own
    // event queue without one.
    if (!listOut.isEmpty()) {
        const std::string problem =
            RecordList(data.toUtf8().constData(), user.toUtf8().constData(), recorded);
        if (!problem.empty()) {
            return Fail(problem);
        }
    }
    OffscreenApplication<QApplication> application;
    // Serves as the context's user folder, so drawing the bar does not involve the --user folder.
    // Being declared before the context, it is removed after the context has gone.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        return Fail("no temporary folder");
    }
    RefPtr<ChoiceBarContext> context(new ChoiceBarContext(data, temp.path()));
    if (!context->LoadFonts()) {
        return Fail(std::string("the font '") + kFontName + "' does not load from " + Utf8Of(data));
    }
    int status = RunBar(*context, width, out);
    // The replay is skipped when the bar failed, so the first error decides the exit status. It
    // shares the context, and with it the configuration values RunBar has set.
    if (status == 0 && !listOut.isEmpty()) {
        status = RunList(*context, recorded, listOut);
    }
    return status;
}

}  // namespace

ZORVO_TOOL_COMMAND("choicebar",
                   "--data DIR --out FILE.png [--width 480] [--list LIST.png --user DIR]",
                   "the choice bar with eleven candidates in batches, the second highlighted, "
                   "at "
                   "scroll 0 (FILE.png) and at the last item's end (FILE-end.png); with "
                   "--list the "
                   "engine's own list for a tapped word replayed into the choice-list control",
                   RunChoiceBarCommand);

}  // namespace zorvo
