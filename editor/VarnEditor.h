#pragma once

#include "editor/VarnContent.h"
#include "kit/ScaledEditor.h"
#include "processor/VarnProcessor.h"

#include <memory>

/** The product's editor window: the accents, the one content, the theme flip and the 33 ms tick
    on the kit's scaled frame. Message thread only. */
class VarnEditor : public zeb::zeb_default::ScaledEditor
{
public:
    explicit VarnEditor (VarnProcessor& processorToUse);
    ~VarnEditor() override;

    void onTimerTick() override;

    VarnContent* getContent() const noexcept { return ownedContent.get(); }

private:
    // Installed as the header's theme toggle callback; runs after the flag has flipped.
    void themeChanged();

    std::unique_ptr<VarnContent> ownedContent;

    // The theme this editor's look and feel was last given; another editor may flip the flag.
    bool lightThemeApplied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnEditor)
};
