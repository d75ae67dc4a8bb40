/*
 * Holds the toolbar's items and layouts and loads them from a JSON file. loadJson reads the whole
 * file, JsonReader turns the bytes into a tree of Node values, and ToolbarBuilder turns that tree
 * into items, actions and layouts. Both steps report through a shared Failure, a byte offset and a
 * text, and stop at the first fault, so the caller gets either a complete toolbar or null with one
 * message. Item setters announce a change by property name, and only when the value differs.
 */
#include "platform/sdk/im/MToolbarData.h"

#include <QFile>

#include <memory>
#include <utility>
#include <vector>

MToolbarItem::MToolbarItem(ItemType type, const QString& name) : type_(type), name_(name) {}

MToolbarItem::~MToolbarItem() = default;

// Shared by the setters: the field is stored before the signal goes out, so a slot that reads the
// item back sees the new value. Setting an equal value emits nothing, which also ends loops
// between two objects that mirror each other.
template <typename T>
void MToolbarItem::Change(T& field, const T& value, const char* property) {
    if (field == value) {
        return;
    }
    field = value;
    emit propertyChanged(QString::fromLatin1(property));
}

void MToolbarItem::setGroup(const QString& group) {
    Change(group_, group, "group");
}
void MToolbarItem::setShowOn(int showOn) {
    Change(showOn_, showOn, "showOn");
}
void MToolbarItem::setHideOn(int hideOn) {
    Change(hideOn_, hideOn, "hideOn");
}
void MToolbarItem::setAlignment(Qt::Alignment alignment) {
    Change(alignment_, alignment, "alignment");
}
// The second argument has no effect here.
void MToolbarItem::setVisible(bool visible, bool) {
    Change(visible_, visible, "visible");
}
void MToolbarItem::setText(const QString& text) {
    Change(text_, text, "text");
}
void MToolbarItem::setTextId(const QString& textId) {
    Change(textId_, textId, "textId");
}
void MToolbarItem::setIcon(const QString& icon) {
    Change(icon_, icon, "icon");
}
void MToolbarItem::setIconId(const QString& iconId) {
    Change(iconId_, iconId, "iconId");
}
void MToolbarItem::setSize(int size) {
    Change(size_, size, "size");
}
void MToolbarItem::setToggle(bool toggle) {
    Change(toggle_, toggle, "toggle");
}
void MToolbarItem::setPressed(bool pressed) {
    Change(pressed_, pressed, "pressed");
}
void MToolbarItem::setEnabled(bool enabled) {
    Change(enabled_, enabled, "enabled");
}
void MToolbarItem::setHighlighted(bool highlighted) {
    Change(highlighted_, highlighted, "highlighted");
}
void MToolbarItem::setCustom(bool custom) {
    Change(custom_, custom, "custom");
}

void MToolbarItem::addAction(const QSharedPointer<MToolbarItemAction>& action) {
    // Actions keep the order in which they are added, duplicates included, and no propertyChanged
    // is emitted for them.
    actions_.append(action);
}

QSharedPointer<MToolbarItem> MToolbarData::item(const QString& name) const {
    // A linear search in which the first match wins. The loader relies on the null answer both to
    // refuse a name that is taken and to spot a layout entry without an item.
    for (const auto& item : items_) {
        if (item->name() == name) {
            return item;
        }
    }
    return {};
}

QSharedPointer<const MToolbarLayout> MToolbarData::layout(M::Orientation orientation) const {
    // An orientation without a layout gives a null pointer, which is different from a layout that
    // is present but empty.
    return layouts_.value(orientation);
}

void MToolbarData::setLayout(M::Orientation orientation,
                             const QSharedPointer<const MToolbarLayout>& layout) {
    layouts_.insert(orientation, layout);
}

namespace {

// A parsed JSON value that remembers where it began, so that a value of the wrong kind can be
// named by its offset.
struct Node {
    // Tells which of the value fields below is meaningful; the others keep their defaults.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    // Counted in bytes from the start of the file, not in characters, and taken after leading
    // white space.
    int offset = 0;
    bool boolean = false;
    double number = 0;
    QString string;
    std::vector<Node> elements;
    // Kept in file order with repeated keys preserved, so a search and a loop over the members can
    // treat a repeated key differently.
    std::vector<std::pair<QString, Node>> members;
    // Runs parallel to members: entry i is the offset of the opening quote of key i. Both lists
    // must grow together, as the builder uses one index for both.
    std::vector<int> keyOffsets;

    // Returns the first member of that name, or null. The pointer leads into this node's own list
    // and holds only while the list is unchanged.
    const Node* Member(const char* name) const {
        for (const auto& member : members) {
            if (member.first == QLatin1String(name)) {
                return &member.second;
            }
        }
        return nullptr;
    }
};

// The offset is the byte at which the fault was noticed, and the text is ready to show to the
// user.
struct Failure {
    int offset;
    QString what;
};

// Recursive descent over the bytes; nesting is bounded so that a hostile file cannot exhaust the
// stack.
class JsonReader {
public:
    // The bytes are held by reference, so they must outlive the reader. One reader serves one
    // document, because the position is not reset.
    explicit JsonReader(const QByteArray& bytes) : bytes_(bytes) {}

    // Accepts exactly one value with white space around it. For "{} x" the object ends at offset
    // 2, the space is skipped, and the failure is reported at offset 3.
    bool Read(Node& root, Failure& failure) {
        if (!Value(root, 0, failure)) {
            return false;
        }
        SkipSpace();
        if (at_ != bytes_.size()) {
            failure = {at_, QStringLiteral("text after the end of the document")};
            return false;
        }
        return true;
    }

private:
    // The root has depth 0 and each container adds one, so a value at depth 32 is read and one at
    // depth 33 is refused, plain values included.
    static constexpr int kMaxDepth = 32;

    void SkipSpace() {
        while (at_ < bytes_.size() && (bytes_[at_] == ' ' || bytes_[at_] == '\n' ||
                                       bytes_[at_] == '\r' || bytes_[at_] == '\t')) {
            ++at_;
        }
    }

    bool Fail(Failure& failure, const char* what) {
        failure = {at_, QString::fromLatin1(what)};
        return false;
    }

    // Moves on only when the whole word matches, so a failed try leaves the position for the next
    // one. Near the end of the file mid() gives fewer bytes, which then compare unequal. What
    // follows the word is left to the caller: "truex" matches here and then fails at the "x".
    bool Literal(const char* word) {
        const int length = int(qstrlen(word));
        if (bytes_.mid(at_, length) != word) {
            return false;
        }
        at_ += length;
        return true;
    }

    // Chooses the parser from the first byte and leaves the position just after the value. The
    // position is known to be inside the bytes before any of the parsers is called, and they
    // depend on that.
    bool Value(Node& node, int depth, Failure& failure) {
        SkipSpace();
        node.offset = at_;
        if (at_ >= bytes_.size()) {
            return Fail(failure, "unexpected end of the file");
        }
        if (depth > kMaxDepth) {
            return Fail(failure, "nested too deeply");
        }
        const char c = bytes_[at_];
        if (c == '{') {
            node.kind = Node::Object;
            return Members(node, depth, failure);
        }
        if (c == '[') {
            node.kind = Node::Array;
            return Elements(node, depth, failure);
        }
        if (c == '"') {
            node.kind = Node::String;
            return String(node.string, failure);
        }
        if (Literal("true") || Literal("false")) {
            node.kind = Node::Bool;
            // Either word may have matched; the first byte, read before the position moved, tells
            // which.
            node.boolean = c == 't';
            return true;
        }
        if (Literal("null")) {
            node.kind = Node::Null;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            node.kind = Node::Number;
            return Number(node.number, failure);
        }
        return Fail(failure, "expected a value");
    }

    // Entered with the position on the opening brace. An empty object is settled before the loop,
    // because inside it a key is required: {"a":1,} therefore fails at offset 7, where the brace
    // stands instead of a key.
    bool Members(Node& node, int depth, Failure& failure) {
        ++at_;
        SkipSpace();
        if (at_ < bytes_.size() && bytes_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (at_ >= bytes_.size() || bytes_[at_] != '"') {
                return Fail(failure, "expected a quoted key");
            }
            // Taken before String moves past the key, so that a message about an unknown key can
            // point at its start.
            const int keyOffset = at_;
            QString key;
            if (!String(key, failure)) {
                return false;
            }
            SkipSpace();
            if (at_ >= bytes_.size() || bytes_[at_] != ':') {
                return Fail(failure, "expected ':'");
            }
            ++at_;
            Node value;
            if (!Value(value, depth + 1, failure)) {
                return false;
            }
            node.members.emplace_back(key, std::move(value));
            node.keyOffsets.push_back(keyOffset);
            SkipSpace();
            if (at_ < bytes_.size() && bytes_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < bytes_.size() && bytes_[at_] == '}') {
                ++at_;
                return true;
            }
            return Fail(failure, "expected ',' or '}'");
        }
    }

    // Works as Members does, without keys. After a comma a value is required, so "[1,]" fails at
    // offset 3 with "expected a value".
    bool Elements(Node& node, int depth, Failure& failure) {
        ++at_;
        SkipSpace();
        if (at_ < bytes_.size() && bytes_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            Node value;
            if (!Value(value, depth + 1, failure)) {
                return false;
            }
            node.elements.push_back(std::move(value));
            SkipSpace();
            if (at_ < bytes_.size() && bytes_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < bytes_.size() && bytes_[at_] == ']') {
                ++at_;
                return true;
            }
            return Fail(failure, "expected ',' or ']'");
        }
    }

    // Reads exactly four digits, the highest first, and leaves the position after them. "00e9"
    // passes through 0, 0 and 14 to 14 * 16 + 9 = 233. On a bad digit the position stays on it for
    // the message.
    bool Hex4(uint& value, Failure& failure) {
        value = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ >= bytes_.size()) {
                return Fail(failure, "unexpected end of the file");
            }
            const char c = bytes_[at_];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return Fail(failure, "bad \\u escape");
            }
            value = value * 16 + uint(digit);
        }
        return true;
    }

    // Entered on the opening quote; serves keys and values alike. The content is gathered as UTF-8
    // bytes and decoded once at the end, so a character of several bytes can be copied byte by
    // byte without being split. The output is set only on success.
    bool String(QString& out, Failure& failure) {
        ++at_;
        QByteArray utf8;
        for (;;) {
            if (at_ >= bytes_.size()) {
                return Fail(failure, "unterminated string");
            }
            const char c = bytes_[at_];
            if (c == '"') {
                ++at_;
                break;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative there,
            // and the parts of a UTF-8 character would be refused as control characters.
            if (uchar(c) < 0x20) {
                return Fail(failure, "control character in a string");
            }
            if (c != '\\') {
                utf8 += c;
                ++at_;
                continue;
            }
            ++at_;
            if (at_ >= bytes_.size()) {
                return Fail(failure, "unterminated string");
            }
            const char e = bytes_[at_++];
            switch (e) {
                case '"':
                    utf8 += '"';
                    break;
                case '\\':
                    utf8 += '\\';
                    break;
                case '/':
                    utf8 += '/';
                    break;
                case 'b':
                    utf8 += '\b';
                    break;
                case 'f':
                    utf8 += '\f';
                    break;
                case 'n':
                    utf8 += '\n';
                    break;
                case 'r':
                    utf8 += '\r';
                    break;
                case 't':
                    utf8 += '\t';
                    break;
                case 'u': {
                    uint unit = 0;
                    if (!Hex4(unit, failure)) {
                        return false;
                    }
                    uint code = unit;
                    // A character above 0xFFFF is written as two escapes, a high unit followed by
                    // a low one. For D83D and DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint low = 0;
                        if (!Literal("\\u") || !Hex4(low, failure) || low < 0xDC00 ||
                            low > 0xDFFF) {
                            // This replaces any message Hex4 has left, so a missing, malformed or
                            // wrong second half is reported in the same way.
                            return Fail(failure, "lone surrogate in a \\u escape");
                        }
                        code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        return Fail(failure, "lone surrogate in a \\u escape");
                    }
                    utf8 += QString::fromUcs4(&code, 1).toUtf8();
                    break;
                }
                default:
                    // Steps back to the character after the backslash, so that the offset names
                    // the faulty one.
                    --at_;
                    return Fail(failure, "bad escape");
            }
        }
        out = QString::fromUtf8(utf8);
        return true;
    }

    bool Number(double& out, Failure& failure) {
        const int start = at_;
        if (bytes_[at_] == '-') {
            ++at_;
        }
        while (at_ < bytes_.size() &&
               (QByteArrayLiteral("0123456789.eE+-").contains(bytes_[at_]))) {
            ++at_;
        }
        bool ok = false;
        out = bytes_.mid(start, at_ - start).toDouble(&ok);
        if (!ok) {
            // Back to the start, so the message points at the number and not behind it.
            at_ = start;
            return Fail(failure, "bad number");
        }
        return true;
    }

    const QByteArray& bytes_;
    int at_ = 0;
};

// Reading the parsed tree into toolbar objects; the first fault stops it.
class ToolbarBuilder {
public:
    // Fills data in two passes: first the visibility and the items, then the layouts. On failure
    // data may be partly filled, so the caller must discard it.
    bool Build(const Node& root, MToolbarData& data, Failure& failure) {
        if (root.kind != Node::Object) {
            return Fail(root, "the toolbar is not an object", failure);
        }
        for (size_t i = 0; i < root.members.size(); ++i) {
            const QString& key = root.members[i].first;
            const Node& value = root.members[i].second;
            if (key == QLatin1String("visible")) {
                bool visible = true;
                if (!Bool(value, visible, failure)) {
                    return false;
                }
                data.setVisible(visible);
            } else if (key == QLatin1String("items")) {
                if (value.kind != Node::Array) {
                    return Fail(value, "\"items\" is not an array", failure);
                }
                for (const Node& element : value.elements) {
                    if (!Item(element, data, failure)) {
                        return false;
                    }
                }
            } else if (key != QLatin1String("landscape") && key != QLatin1String("portrait")) {
                // Unknown keys are faults, so a misspelt key is reported at its own position
                // instead of being silently ignored. The two layout keys pass here and wait for
                // the second pass.
                failure = {root.keyOffsets[i], QStringLiteral("unknown key \"%1\"").arg(key)};
                return false;
            }
        }
        // Layouts name items, so they are read after every item.
        const std::pair<const char*, M::Orientation> layouts[] = {{"landscape", M::Landscape},
                                                                  {"portrait", M::Portrait}};
        for (const auto& [name, orientation] : layouts) {
            // A missing layout is allowed and leaves none set for that orientation; an empty array
            // sets an empty one.
            const Node* names = root.Member(name);
            if (!names) {
                continue;
            }
            if (names->kind != Node::Array) {
                return Fail(*names, "a layout is not an array of item names", failure);
            }
            auto layout = QSharedPointer<MToolbarLayout>::create();
            for (const Node& element : names->elements) {
                if (element.kind != Node::String) {
                    return Fail(element, "a layout entry is not an item name", failure);
                }
                // The layout gets a shared pointer to the item held by data, not a copy, so a
                // later change to the item shows in both orientations.
                auto item = data.item(element.string);
                if (!item) {
                    return Fail(element,
                                qPrintable(QStringLiteral("no item \"%1\"").arg(element.string)),
                                failure);
                }
                layout->append(item);
            }
            data.setLayout(orientation, layout);
        }
        return true;
    }

private:
    static bool Fail(const Node& node, const char* what, Failure& failure) {
        // The text is copied here, because some callers pass a temporary buffer that ends with
        // their statement.
        failure = {node.offset, QString::fromUtf8(what)};
        return false;
    }

    static bool Bool(const Node& node, bool& out, Failure& failure) {
        if (node.kind != Node::Bool) {
            return Fail(node, "expected true or false", failure);
        }
        out = node.boolean;
        return true;
    }

    static bool Text(const Node& node, QString& out, Failure& failure) {
        if (node.kind != Node::String) {
            return Fail(node, "expected a string", failure);
        }
        out = node.string;
        return true;
    }

    // One of the names, as its index in the list.
    static bool Choice(const Node& node, std::initializer_list<const char*> names, int& out,
                       Failure& failure) {
        // A value that is no string and a string that is not in the list end in the same message,
        // which quotes the allowed names. The index is written only on a match.
        if (node.kind == Node::String) {
            int index = 0;
            for (const char* name : names) {
                if (node.string == QLatin1String(name)) {
                    out = index;
                    return true;
                }
                ++index;
            }
        }
        QStringList quoted;
        for (const char* name : names) {
            quoted << QStringLiteral("\"%1\"").arg(QLatin1String(name));
        }
        return Fail(node, qPrintable(QStringLiteral("expected one of ") + quoted.join(", ")),
                    failure);
    }

    // Name and type are read first, wherever they stand in the object, because the item is
    // constructed with them. The other keys are then applied in file order, so for a repeated
    // "text" the last one holds, while a repeated "name" or "type" is skipped.
    bool Item(const Node& node, MToolbarData& data, Failure& failure) {
        if (node.kind != Node::Object) {
            return Fail(node, "an item is not an object", failure);
        }
        const Node* nameNode = node.Member("name");
        const Node* typeNode = node.Member("type");
        if (!nameNode || !typeNode) {
            return Fail(node, "an item needs a \"name\" and a \"type\"", failure);
        }
        QString name;
        int type = 0;
        if (!Text(*nameNode, name, failure) ||
            !Choice(*typeNode, {"button", "label"}, type, failure)) {
            return false;
        }
        // Names must be unique because layouts refer to items by name alone; with two of the same
        // name the second could not be reached.
        if (name.isEmpty() || data.item(name)) {
            return Fail(*nameNode, "an item's name is empty or taken", failure);
        }
        // Type 0 is "button", the first name in the list given to Choice above; reordering that
        // list would swap the kinds.
        auto item = QSharedPointer<MToolbarItem>::create(
            type == 0 ? MToolbarItem::ItemButton : MToolbarItem::ItemLabel, name);
        for (size_t i = 0; i < node.members.size(); ++i) {
            const QString& key = node.members[i].first;
            const Node& value = node.members[i].second;
            QString text;
            bool flag = false;
            int choice = 0;
            bool ok = true;
            if (key == QLatin1String("name") || key == QLatin1String("type")) {
                continue;
            } else if (key == QLatin1String("text")) {
                // The setter returns nothing, so the comma expression supplies the true that &&
                // needs. When Text fails the setter is skipped and ok becomes false; the branches
                // below use the same form.
                ok = Text(value, text, failure) && (item->setText(text), true);
            } else if (key == QLatin1String("textId")) {
                ok = Text(value, text, failure) && (item->setTextId(text), true);
            } else if (key == QLatin1String("icon")) {
                ok = Text(value, text, failure) && (item->setIcon(text), true);
            } else if (key == QLatin1String("iconId")) {
                ok = Text(value, text, failure) && (item->setIconId(text), true);
            } else if (key == QLatin1String("group")) {
                ok = Text(value, text, failure) && (item->setGroup(text), true);
            } else if (key == QLatin1String("size")) {
                // The range is tested before the conversion to int, since converting a double that
                // does not fit is undefined. The last test refuses fractions: 50 passes, 50.5 does
                // not.
                if (value.kind != Node::Number || value.number < 0 || value.number > 1000 ||
                    value.number != int(value.number)) {
                    return Fail(value, "\"size\" is not a whole percentage up to 1000", failure);
                }
                item->setSize(int(value.number));
            } else if (key == QLatin1String("alignment")) {
                // The order must match the names given to Choice, whose index selects the entry:
                // "center" is 2 and gives Qt::AlignHCenter.
                const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight,
                                                    Qt::AlignHCenter};
                ok = Choice(value, {"left", "right", "center"}, choice, failure) &&
                     (item->setAlignment(alignments[choice]), true);
            } else if (key == QLatin1String("showOn") || key == QLatin1String("hideOn")) {
                // Indexed by the names below in the same way; "never" is stored as VisibleUnknown.
                const int kinds[] = {MToolbarItem::VisibleAlways,
                                     MToolbarItem::VisibleWhenSelectingText,
                                     MToolbarItem::VisibleUnknown};
                ok = Choice(value, {"always", "selection", "never"}, choice, failure);
                // Both keys share the parsing, and the key decides which setter gets the result.
                // If the choice failed neither is called, and the test after the chain returns.
                if (ok && key == QLatin1String("showOn")) {
                    item->setShowOn(kinds[choice]);
                } else if (ok) {
                    item->setHideOn(kinds[choice]);
                }
            } else if (key == QLatin1String("visible")) {
                ok = Bool(value, flag, failure) && (item->setVisible(flag), true);
            } else if (key == QLatin1String("toggle")) {
                ok = Bool(value, flag, failure) && (item->setToggle(flag), true);
            } else if (key == QLatin1String("pressed")) {
                ok = Bool(value, flag, failure) && (item->setPressed(flag), true);
            } else if (key == QLatin1String("enabled")) {
                ok = Bool(value, flag, failure) && (item->setEnabled(flag), true);
            } else if (key == QLatin1String("highlighted")) {
                ok = Bool(value, flag, failure) && (item->setHighlighted(flag), true);
            } else if (key == QLatin1String("custom")) {
                ok = Bool(value, flag, failure) && (item->setCustom(flag), true);
            } else if (key == QLatin1String("actions")) {
                ok = Actions(value, *item, failure);
            } else {
                failure = {node.keyOffsets[i], QStringLiteral("unknown key \"%1\"").arg(key)};
                return false;
            }
            if (!ok) {
                return false;
            }
        }
        // Added only when complete, so a faulty item does not get into data. Until here nobody
        // else holds the item, so the signals its setters emit reach no receiver.
        data.append(item);
        return true;
    }

    // Adds the actions to the item in file order. Each action's "type" is looked up before its
    // other keys, because it decides which argument is allowed.
    bool Actions(const Node& node, MToolbarItem& item, Failure& failure) {
        if (node.kind != Node::Array) {
            return Fail(node, "\"actions\" is not an array", failure);
        }
        for (const Node& element : node.elements) {
            if (element.kind != Node::Object || !element.Member("type")) {
                return Fail(element, "an action is not an object with a \"type\"", failure);
            }
            int type = 0;
            if (!Choice(*element.Member("type"),
                        {"keys", "string", "command", "copy", "paste", "showGroup", "hideGroup",
                         "close"},
                        type, failure)) {
                return false;
            }
            // The argument each type takes, in the order of the names above.
            const char* const arguments[] = {"keys",  "text",  "command", nullptr,
                                             nullptr, "group", "group",   nullptr};
            // The index is added to the first enum value, so this relies on the action types
            // following SendKeySequence without gaps in the order of the names: "hideGroup" has
            // index 6 and becomes SendKeySequence + 6. The names, the argument table and the enum
            // must be changed together.
            auto action = QSharedPointer<MToolbarItemAction>::create(
                MToolbarItemAction::Type(MToolbarItemAction::SendKeySequence + type));
            for (size_t i = 0; i < element.members.size(); ++i) {
                const QString& key = element.members[i].first;
                if (key == QLatin1String("type")) {
                    continue;
                }
                // A null entry means the type takes no argument, so "copy" with a "text" is
                // refused. The reverse is not checked: "keys" without its argument passes and
                // leaves the action's keys unset.
                if (!arguments[type] || key != QLatin1String(arguments[type])) {
                    failure = {element.keyOffsets[i],
                               QStringLiteral("unknown key \"%1\" for this action").arg(key)};
                    return false;
                }
                QString text;
                if (!Text(element.members[i].second, text, failure)) {
                    return false;
                }
                if (type == 0) {
                    action->setKeys(text);
                } else if (type == 1) {
                    action->setText(text);
                } else if (type == 2) {
                    action->setCommand(text);
                } else {
                    // Only types 5 and 6, the two group actions, get here, as the test above has
                    // refused an argument for 3, 4 and 7.
                    action->setGroup(text);
                }
            }
            item.addAction(action);
        }
        return true;
    }
};

}  // namespace

// Returns the toolbar, or null after any fault. The error is written only on failure, as file
// name, byte offset and text, and may be null when the caller does not want it.
QSharedPointer<MToolbarData> MToolbarData::loadJson(const QString& fileName, QString* error) {
    auto fail = [&](int offset, const QString& what) {
        if (error) {
            *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(offset).arg(what);
        }
        return QSharedPointer<MToolbarData>();
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Faults of the file as a whole are reported with offset 0.
        return fail(0, file.errorString());
    }
    // A toolbar is a few hundred bytes; a huge file is a mistake, not a toolbar.
    constexpr qint64 kMaxBytes = 1 << 20;
    // Tested before reading, so that an oversized file is not loaded into memory first. The limit
    // is 1048576 bytes, and a file of exactly that size is still read.
    if (file.size() > kMaxBytes) {
        return fail(0, QStringLiteral("larger than %1 bytes").arg(kMaxBytes));
    }
    // Kept in a local variable because the reader only refers to it; the tree holds its own copies
    // of the strings.
    const QByteArray bytes = file.readAll();
    Node root;
    Failure failure{0, {}};
    JsonReader reader(bytes);
    if (!reader.Read(root, failure)) {
        return fail(failure.offset, failure.what);
    }
    auto data = QSharedPointer<MToolbarData>::create();
    ToolbarBuilder builder;
    if (!builder.Build(root, *data, failure)) {
        // The partly built toolbar goes away with its shared pointer, and its items and layouts
        // with it.
        return fail(failure.offset, failure.what);
    }
    return data;
}
