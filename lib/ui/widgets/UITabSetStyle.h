// The look of a tab set: image styles for active and inactive tab heads and the nine parts of the body frame.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIWidgetStyle.h"

#include <array>
#include <memory>

class UITabSetStyle : public UIWidgetStyle {
public:
    static constexpr int TypeId = UITypeTabSetStyle;
    static constexpr int ImageCount = 15;

    enum Image : int {
        ActiveTabStartCap,
        ActiveTabBackground,
        ActiveTabEndCap,
        InactiveTabStartCap,
        InactiveTabBackground,
        InactiveTabEndCap,
        BodyTopLeft,
        BodyTop,
        BodyTopRight,
        BodyRight,
        BodyBottomRight,
        BodyBottom,
        BodyBottomLeft,
        BodyLeft,
        BodyFill,
    };

    UITabSetStyle();

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidgetStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "UITabSetStyle"; }
    UIBaseObject* NewInstance() const override { return new UITabSetStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    // An image name takes a path to an image style or the empty text; a path that names nothing is accepted
    // and ignored. "Layout" is accepted and ignored.
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Null outside 0..14.
    UIImageStyle* GetImage(int index) const;
    void SetImage(int index, UIImageStyle* image);

private:
    std::array<std::unique_ptr<UIObjectRef<UIImageStyle>>, ImageCount> m_images;
};
