/*
 * Shows the sender's status and the level in a small window of fixed layout. A timer copies both
 * from the processor and asks for a repaint, and paint draws from those copies alone. It cuts the
 * window from top to bottom into header, card, meter and footer, and hands each strip to a helper
 * that keeps no state. The send button is a child component, placed in resized and tied to its
 * parameter by an attachment.
 */
#include "PluginEditor.h"

#include "Meter.h"
#include "StatusText.h"

namespace
{

using Area = juce::Rectangle<float>;

constexpr int windowWidth = 420, windowHeight = 236;
// The strips add up to 222 of the window's 236 pixels, which leaves 14 free below the footer. The
// button's position in resized is a fixed number and has to follow any change here.
constexpr float headerHeight = 64.0f, cardHeight = 92.0f, meterHeight = 44.0f, footerHeight = 22.0f;
constexpr float sideMargin = 16.0f;
constexpr int tickMs = 33;

const juce::Colour bg1 { 0xff1c120e };
const juce::Colour bg2 { 0xff0c0807 };
const juce::Colour card { 0x14ffffff };
const juce::Colour line { 0x18ffffff };
const juce::Colour text { 0xfff5f1ee };
const juce::Colour muted { 0xffa39892 };
const juce::Colour accent { 0xffff8a3d };
const juce::Colour amber { 0xffffb547 };
const juce::Colour green { 0xff4ade80 };
const juce::Colour red { 0xfff05252 };

juce::Colour getColour (StatusText::Light light)
{
    return light == StatusText::Light::green ? green : light == StatusText::Light::amber ? amber : red;
}

void setPen (juce::Graphics& g, juce::Colour colour, float fontHeight, int fontStyle = juce::Font::plain)
{
    g.setColour (colour);
    g.setFont (juce::FontOptions (fontHeight, fontStyle));
}

void drawLabel (juce::Graphics& g, const juce::String& label, Area area)
{
    g.drawText (label, area, juce::Justification::centredLeft, true);
}

void drawBackground (juce::Graphics& g, Area area)
{
    g.setGradientFill (juce::ColourGradient::vertical (bg1, bg2, area));
    g.fillAll();

    g.setColour (accent.withAlpha (juce::uint8 { 0x2e }));
    // Starts beyond the top left corner, so only the lower right part of the glow is visible.
    g.fillEllipse (-80.0f, -120.0f, 260.0f, 220.0f);
}

/** A padlock with a musical note on it. */
void drawLogo (juce::Graphics& g, Area area)
{
    constexpr auto quarterTurn = juce::MathConstants<float>::halfPi;

    juce::Path shackle;
    // JUCE measures these angles clockwise from the top, so this is the upper half of a circle.
    // Its ends lie 1 pixel below the body's top edge, and the body, drawn later, covers them.
    shackle.addCentredArc (area.getCentreX(), area.getY() + 13.0f, 9.0f, 9.0f, 0.0f, -quarterTurn, quarterTurn, true);
    g.setColour (amber);
    g.strokePath (shackle, { 3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    const auto body = area.withTrimmedTop (12.0f);
    const juce::Colour bodyLight { 0xffff9a4d }, bodyDark { 0xffc2410c };
    g.setGradientFill ({ bodyLight, body.getTopLeft(), bodyDark, body.getBottomRight(), false });
    g.fillRoundedRectangle (body, 6.0f);

    // Measured from the logo's top left corner, and moved to its place when drawn.
    const Area noteHead (10.0f, 24.0f, 6.0f, 5.0f), noteStem (15.5f, 16.0f, 1.8f, 11.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (noteHead + area.getPosition());
    g.fillRect (noteStem + area.getPosition());
}

void drawHeader (juce::Graphics& g, Area area)
{
    // Each removeFromLeft cuts a piece off what remains, so the calls must stay in reading order.
    // The first word starts at 20 + 34 + 12 = 66 pixels, the second at 142.
    area = area.reduced (20.0f, 14.0f);
    drawLogo (g, area.removeFromLeft (34.0f).withSizeKeepingCentre (30.0f, 34.0f));
    area.removeFromLeft (12.0f);

    setPen (g, text, 19.0f, juce::Font::bold);
    drawLabel (g, "Vemora", area.removeFromLeft (76.0f));
    setPen (g, text, 19.0f);
    drawLabel (g, "Bridge", area);
}

void drawStatusCard (juce::Graphics& g, Area area, const StatusText& status)
{
    constexpr float cornerSize = 14.0f, dotSize = 10.0f;
    constexpr int maxDetailLines = 2;

    area = area.reduced (sideMargin, 0.0f);
    g.setColour (card);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (line);
    g.drawRoundedRectangle (area, cornerSize, 1.0f);

    area = area.reduced (16.0f, 14.0f);
    const auto headlineRow = area.removeFromTop (22.0f);
    g.setColour (getColour (status.light));
    // The row is first narrowed to the dot's width, which keeps the dot at the left end while it
    // is centred vertically.
    g.fillEllipse (headlineRow.withWidth (dotSize).withSizeKeepingCentre (dotSize, dotSize));
    setPen (g, text, 15.0f, juce::Font::bold);
    drawLabel (g, status.headline, headlineRow.withTrimmedLeft (18.0f));

    // Of the card's 92 pixels, the padding takes 28, the headline 22 and this gap 6. That leaves
    // 36 for two lines of detail.
    area.removeFromTop (6.0f);
    setPen (g, muted, 12.5f);
    g.drawFittedText (status.detail, area.toNearestInt(), juce::Justification::topLeft, maxDetailLines);
}

void drawMeter (juce::Graphics& g, Area area, float level)
{
    constexpr float buttonSpace = 108.0f, trackHeight = 6.0f, cornerSize = 3.0f;

    area = area.reduced (sideMargin, 14.0f);
    // Keeps the track clear of the button: the track ends at 296 pixels, and the button starts at
    // 308.
    area.removeFromRight (buttonSpace);
    setPen (g, muted, 11.5f);
    drawLabel (g, "SEND", area.removeFromLeft (40.0f));

    const auto track = area.withSizeKeepingCentre (area.getWidth(), trackHeight);
    g.setColour (line);
    g.fillRoundedRectangle (track, cornerSize);
    // The gradient spans the whole track, not just the filled part, so a colour always stands for
    // the same level. At -30 dB the fill is half of the 240 pixels.
    g.setGradientFill (juce::ColourGradient::horizontal (accent, amber, track));
    g.fillRoundedRectangle (track.withWidth (track.getWidth() * Meter::getFill (level)), cornerSize);
}

void drawFooter (juce::Graphics& g, Area area)
{
    setPen (g, muted.withAlpha (juce::uint8 { 0xcc }), 11.5f);
    drawLabel (g, "Your audio passes through unchanged.", area.reduced (sideMargin, 0.0f));
}

} // namespace

//==============================================================================
VemoraBridgeEditor::VemoraBridgeEditor (VemoraBridgeProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      sendAttachment (owner.parameters, VemoraBridgeProcessor::sendId, sendButton)
{
    // Without this, a click wouldn't change the toggle state, which the attachment and the label
    // both depend on.
    sendButton.setClickingTogglesState (true);
    sendButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x22ffffff));
    sendButton.setColour (juce::TextButton::buttonOnColourId, accent);
    sendButton.setColour (juce::TextButton::textColourOffId, text);
    sendButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff2a1003));

    // The attachment clicks the button too, so the label follows the switch whoever moves it.
    sendButton.onClick = [this] { labelSendButton(); };
    // The attachment has already applied the parameter's value by now, before onClick was set, so
    // the first label needs a call of its own.
    labelSendButton();
    addAndMakeVisible (sendButton);

    setSize (windowWidth, windowHeight);
    startTimer (tickMs);
}

void VemoraBridgeEditor::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();

    drawBackground (g, area);
    drawHeader (g, area.removeFromTop (headerHeight));
    drawStatusCard (g, area.removeFromTop (cardHeight), StatusText::describe (shownStatus));
    drawMeter (g, area.removeFromTop (meterHeight), level);
    drawFooter (g, area.removeFromTop (footerHeight));
}

void VemoraBridgeEditor::resized()
{
    // The meter's strip runs from 156 to 200 pixels, and the button takes 164 to 194 of it.
    sendButton.setBounds (getWidth() - 112, 164, 96, 30);
}

void VemoraBridgeEditor::timerCallback()
{
    shownStatus = processorRef.sender.getStatus();
    // Reading and clearing the peak in one atomic step loses no peak that the audio thread stores
    // in between. From a level of 0.5, a peak of 0.2 gives 0.425, as the decayed level is higher.
    level = Meter::getNextLevel (level, processorRef.peakLevel.exchange (0.0f));
    repaint();
}

void VemoraBridgeEditor::labelSendButton()
{
    sendButton.setButtonText (sendButton.getToggleState() ? "Sending" : "Paused");
}

//==============================================================================
// Defined here so that the processor's own files needn't know the editor.
juce::AudioProcessorEditor* VemoraBridgeProcessor::createEditor()
{
    // The caller takes ownership of the editor, as JUCE expects from createEditor.
    return new VemoraBridgeEditor (*this);
}
