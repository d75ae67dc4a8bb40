#pragma once
// TEMPORARY STUB
namespace ZVLogger { inline void FoldRepeats(int) {} }
