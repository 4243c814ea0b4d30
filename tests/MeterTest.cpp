/*
 * Checks the meter's arithmetic without a window: how its level moves from tick to tick, and how
 * much of the bar a level fills.
 */
#include "plugin/Meter.h"

#include "Support.h"

TEST (Meter, RisesAtOnceAndFallsGradually)
{
    // A level falls to 0.85 of itself unless the peak is higher: 0.85 becomes 0.7225, as 0.7 is
    // less, but 1.0 stops at 0.9. An infinite peak counts as 1.0, or the level could never fall
    // again.
    const struct
    {
        float level, peak, next;
    } cases[] = {
        { 0.0f, 0.5f, 0.5f }, { 1.0f, 0.0f, 0.85f }, { 0.85f, 0.7f, 0.7225f },
        { 1.0f, 0.9f, 0.9f }, { 0.0f, 2.0f, 2.0f },  { 0.0f, infinity, 1.0f },
    };

    for (const auto& [level, peak, next] : cases)
        EXPECT_FLOAT_EQ (Meter::getNextLevel (level, peak), next) << level << " and a peak of " << peak;
}

TEST (Meter, FillsLinearlyInDecibels)
{
    // The bar spans 60 dB: 0.01 is -40 dB, which fills 20 / 60, or 0.3333.
    const std::pair<float, float> cases[] = {
        { notANumber, 0.0f }, { -1.0f, 0.0f },   { 0.0f, 0.0f },    { 1.0e-9f, 0.0f }, { 0.001f, 0.0f },
        { 0.01f, 0.3333f },   { 0.1f, 0.6667f }, { 0.5f, 0.8997f }, { 1.0f, 1.0f },    { 2.0f, 1.0f },
    };

    for (const auto& [level, fill] : cases)
        EXPECT_NEAR (Meter::getFill (level), fill, 0.0001f) << level;
}
