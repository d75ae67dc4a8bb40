#pragma once

namespace zorvo {

// The size that the tools' host reports as the UI's keyboard area (default 0 x 0: none).
void SetHostKeyboardAreaSize(int width, int height);

}  // namespace zorvo
