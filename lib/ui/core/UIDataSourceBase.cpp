// The relay of child changes shared by data sources and containers.
#include "ui/core/UIDataSourceBase.h"

UIDataSourceBase::~UIDataSourceBase() = default;

void UIDataSourceBase::Notify(UINotificationServer*, UIBaseObject* argument, int)
{
    NotifyListeners(UIDataItemChanged, argument);
}
