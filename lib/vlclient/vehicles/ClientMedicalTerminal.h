// The medical terminal: its active look and sounds while the server has it switched on, with the active
// loop kept up near the listener.
#pragma once

#include "vlclient/vehicles/ClientTerminal.h"

struct SoundRecord;

class ClientMedicalTerminal : public ClientTerminal {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
    using ClientTerminal::ClientTerminal;
    // Stops the active loop.
    ~ClientMedicalTerminal() override;

    // The active flag's change (event 158) after the terminal's reactions.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The terminal's loops, then the active loop: started again when it ended, stopped beyond its range.
    void UpdateLoopingSounds() override;

    bool IsPlaying() const { return m_playing; }

private:
    void OnActiveChanged();
    void PlayOnce(const SoundRecord& sound);

    uint32_t m_activeVoice = 0;
    bool m_playing = false;
};
