// The overhead name labels of players, as the game controller makes and draws them.
#pragma once

class ClientGameObject;

class NameLabelCanvas {
public:
    virtual ~NameLabelCanvas() = default;
    // False when the labels cannot be drawn.
    virtual bool Initialize() = 0;
    // Forgets every label (a new session).
    virtual void Reset() = 0;
    // Draws the frame's labels around the player avatar (null: none) after the frame's seconds; with
    // namesShown clear only their clocks run.
    virtual void Draw(ClientGameObject* player, float seconds, bool namesShown) = 0;
};
