// Test looks built on the real style classes.
#include "testkit/ui/FakeStyles.h"

namespace testkit {

RecordingImageStyle::RecordingImageStyle(UIPoint size)
{
    auto* frame = new UIImageFrame;
    frame->SetSourceRect({0, 0, size.x, size.y});
    AddChild(frame);
}

} // namespace testkit
