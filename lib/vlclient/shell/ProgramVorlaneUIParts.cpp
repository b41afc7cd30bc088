// The parts the running program gives the UI controller.
#include "vlclient/shell/ProgramVorlaneUIParts.h"

#include "vlclient/scripting/ClientScriptEngine.h"

std::unique_ptr<UIScriptEngine> ProgramVorlaneUIParts::CreateScriptEngine()
{
    return std::make_unique<ClientScriptEngine>();
}
