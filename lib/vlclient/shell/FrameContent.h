// What the frame driver asks of the program's frame: whether it drew, and whether its picture is still.
#pragma once

class FrameContent {
public:
    virtual ~FrameContent() = default;
    // Whether the frames from now on draw their picture even when it did not change since it was last drawn
    // (a frame that does not draw still runs its update).
    virtual void SetRedrawDue(bool due) = 0;
    // Whether the last frame drew: only then is there a picture to present.
    virtual bool FrameDrew() const = 0;
    // Whether the last frame's picture was the one before it (no world, fade, map load or change of what the
    // pages show): a still front end.
    virtual bool IsFrameStill() const = 0;
};
