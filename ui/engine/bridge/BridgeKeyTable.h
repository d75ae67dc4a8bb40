#pragma once

#include <Qt>
#include <array>

// The Qt key that the bridge sends for each position of the engine's key-code table
// (runtime/KeyCodes.h): a Qt key, kQtKeyNothing for a key that sends nothing, or 0 for a key sent
// as its character. Position 0 is no key.
namespace zorvo {

constexpr int kQtKeyCount = 92;
constexpr int kQtKeyNothing = 0x1FFFFFF;

namespace detail {

constexpr std::array<int, kQtKeyCount> MakeQtKeyTable() {
    std::array<int, kQtKeyCount> table{};
    for (int p = 1; p < kQtKeyCount; ++p) {
        table[p] = kQtKeyNothing;
    }
    const int keys[][2] = {
        {1, Qt::Key_Backspace}, {2, Qt::Key_Tab},       {3, Qt::Key_Return},
        {4, Qt::Key_Shift},     {5, Qt::Key_Control},   {6, Qt::Key_Menu},
        {7, Qt::Key_Pause},     {8, Qt::Key_CapsLock},  {9, Qt::Key_Escape},
        {10, Qt::Key_Space},    {11, Qt::Key_PageUp},   {12, Qt::Key_PageDown},
        {13, Qt::Key_End},      {14, Qt::Key_Home},     {15, Qt::Key_Left},
        {16, Qt::Key_Up},       {17, Qt::Key_Right},    {18, Qt::Key_Down},
        {20, Qt::Key_Insert},   {21, Qt::Key_Delete},   {83, Qt::Key_Cut},
        {84, Qt::Key_Copy},     {85, Qt::Key_Paste},
    };
    for (const auto& row : keys) {
        table[row[0]] = row[1];
    }
    // Sent as their characters.
    const int characters[] = {22, 38, 44, 46, 47, 48, 49, 50, 51, 64, 65, 66, 67, 68, 69, 70, 89};
    for (const int p : characters) {
        table[p] = 0;
    }
    return table;
}

}  // namespace detail

constexpr std::array<int, kQtKeyCount> kQtKeyTable = detail::MakeQtKeyTable();

}  // namespace zorvo
