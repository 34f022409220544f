/*
 * Drives the commentary and ambient audio cards in a real GTK window over a model with scripted
 * devices and engine. The tests act either on a widget or on InputSettings and then read the other
 * side, so the binding is checked in both directions. Levels travel a third way: a status reported
 * through the harness ends up in the meters. The fixture owns harness, window and cards, and the
 * cards lean on the other two, which fixes the order of setup and teardown.
 */
#include <gtest/gtest.h>

#include <limits>

#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "../WindowDoubles.hpp"
#include "model/InputSettings.hpp"
#include "views/sources/AmbientAudioCard.hpp"
#include "views/sources/CommentaryAudioCard.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;

class AudioCardsTest : public ::testing::Test {
  protected:
    // GoogleTest calls this before it constructs the first fixture, so GTK is running by the time
    // the Gtk::Window member is created.
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // Filled before the model is first used, so tests can choose either microphone without a
        // refresh. A later change to this list needs refreshDevices(), as in the long-name test.
        harness.devices->audio = {{"mic-1", "USB mixer"}, {"mic-2", "HDMI audio"}};
        QuelvoModel& model = harness.model();
        commentary = std::make_unique<CommentaryAudioCard>(model.inputs(), model.program());
        ambient = std::make_unique<AmbientAudioCard>(model.inputs(), model.program());
        // The column is managed and belongs to the window once set as its child. The cards are
        // held by the fixture's own pointers, so teardown has to release them itself.
        auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 16);
        column.append(*commentary);
        column.append(*ambient);
        window.set_child(column);
        // The width is also the limit that the long-name test puts on the card.
        window.set_default_size(373, 900);
        window.present();
    }
    void TearDown() override {
        // The cards leave the window before they are deleted, and both go while the model they
        // were built on still exists.
        window.unset_child();
        commentary.reset();
        ambient.reset();
        window.destroy();
    }
    InputSettings& inputs() { return harness.model().inputs(); }
    // Moves a slider as a drag or a key does.
    static void move(Gtk::Scale& slider, double value) {
        // Emitting the signal runs the card's handler for user input with the raw value, which
        // set_value() would not do. The signal returns a boolean, so the call needs somewhere to
        // store it.
        gboolean handled = false;
        g_signal_emit_by_name(slider.gobj(), "change-value", GTK_SCROLL_JUMP, value, &handled);
    }

    // A press of the stepper's arrow keys.
    static void step(Gtk::SpinButton& stepper, GtkScrollType direction) {
        // This signal returns nothing, so no result pointer is passed, unlike in move(). The spin
        // button works out the new value from its own step and range.
        g_signal_emit_by_name(stepper.gobj(), "change-value", direction);
    }

    // Declared first and so destroyed last, after the widgets that refer to its model.
    ModelHarness harness;
    Gtk::Window window;
    std::unique_ptr<CommentaryAudioCard> commentary;
    std::unique_ptr<AmbientAudioCard> ambient;
};

TEST_F(AudioCardsTest, WithoutInputsTheTestPulseCanBeSwitchedAndAmbientCannotBeMuted) {
    EXPECT_EQ(commentary->device().get_text(), "Test input");
    EXPECT_EQ(ambient->device().get_text(), "Select camera audio in Sources");
    EXPECT_TRUE(commentary->testPulse().is_sensitive());
    commentary->testPulse().set_active(true);
    EXPECT_TRUE(inputs().testTone().get());
    // Ambient mute needs a chosen device; commentary mute stays usable without one, as the test
    // pulse can still sound.
    EXPECT_FALSE(ambient->mute().is_sensitive());
    EXPECT_TRUE(commentary->mute().is_sensitive());
    // The text uses the true minus sign U+2212 before the infinity sign, while finite levels such
    // as "-30 dBFS" have a plain hyphen.
    EXPECT_EQ(commentary->input().value().get_text(), "\u2212\u221e dBFS");
    EXPECT_EQ(commentary->input().bar().get_fraction(), 0);
    screenshot(window, "audio-cards-no-inputs");
}

TEST_F(AudioCardsTest, AChosenMicrophoneLocksTheTestPulse) {
    inputs().setAudioID("mic-1");
    EXPECT_EQ(commentary->device().get_text(), "USB mixer");
    EXPECT_FALSE(commentary->testPulse().is_sensitive());
    EXPECT_FALSE(inputs().testTone().get());
}

TEST_F(AudioCardsTest, MetersFollowTheEngineLevels) {
    inputs().setAudioID("mic-1");
    harness.runWithAppliedInputs();
    EngineStatus status = harness.healthyStatus();
    // Peaks are linear amplitudes: 20 * log10(1.0) is 0 dBFS, which fills the bar and marks it
    // hot.
    status.level.inputPeak = 1.0f;
    status.level.outputPeak = 0.0316228f;  // -30 dBFS
    // NaN and infinity must both read as silence. NaN fails every ordered comparison, so a simple
    // clamp would let it through, and infinity would otherwise show as full scale.
    status.ambientLevel.inputPeak = std::numeric_limits<float>::quiet_NaN();
    status.ambientLevel.outputPeak = std::numeric_limits<float>::infinity();
    harness.report(status);
    EXPECT_EQ(commentary->input().value().get_text(), "0 dBFS");
    EXPECT_EQ(commentary->input().bar().get_fraction(), 1);
    EXPECT_TRUE(commentary->input().bar().has_css_class("hot"));
    EXPECT_EQ(commentary->toMix().value().get_text(), "-30 dBFS");
    // Half a bar at -30 dBFS and a full one at 0 fit a scale that is linear in decibels and 60 dB
    // long. The tolerance covers the rounded amplitude.
    EXPECT_NEAR(commentary->toMix().bar().get_fraction(), 0.5, 1e-4);
    EXPECT_FALSE(commentary->toMix().bar().has_css_class("hot"));
    for (LevelMeter* meter : {&ambient->input(), &ambient->toMix()}) {
        EXPECT_EQ(meter->value().get_text(), "\u2212\u221e dBFS");
        EXPECT_EQ(meter->bar().get_fraction(), 0);
    }
    screenshot(*commentary, "audio-commentary-full-scale");
}

TEST_F(AudioCardsTest, GainSlidersSnapToHalfDecibelsWithinTheirRanges) {
    // -6.2 / 0.5 is -12.4, which rounds to -12 steps, or -6.0 dB. The 40 below is cut to the upper
    // limit of 12.
    move(commentary->gain().slider(), -6.2);
    EXPECT_EQ(inputs().gain().get(), -6.0);
    EXPECT_EQ(commentary->gain().text().get_text(), "-6.0 dB");
    move(commentary->gain().slider(), 40);
    EXPECT_EQ(inputs().gain().get(), 12);
    EXPECT_EQ(commentary->gain().text().get_text(), "+12.0 dB");
    click(commentary->resetGain());
    EXPECT_EQ(inputs().gain().get(), 0);
    EXPECT_EQ(commentary->gain().text().get_text(), "+0.0 dB");
    // Rounding and clamping do not turn NaN into a number, so it has to be turned away before it
    // reaches the stored gain.
    move(commentary->gain().slider(), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(inputs().gain().get(), 0);

    // Ambient gain ends at 0 dB, a factor of 1 and hence 100%. Its label shows zero without the
    // plus sign that the commentary label has.
    move(ambient->gain().slider(), 3);
    EXPECT_EQ(inputs().ambientGain().get(), 0);
    EXPECT_EQ(ambient->gain().text().get_text(), "100% · 0.0 dB");
    // 20 * log10(0.05) is -26.0206. The preset stores this exact value and so skips the
    // half-decibel snapping of slider moves, which would give -26.0.
    click(ambient->fivePercent());
    EXPECT_EQ(inputs().ambientGain().get(), -26.0206);
    EXPECT_EQ(ambient->gain().text().get_text(), "5% · -26.0 dB");
    // An empty string means that the accessible property matches; other text lands in the failure
    // message.
    EXPECT_EQ(accessibleMismatch(ambient->gain().slider(), Gtk::Accessible::Property::VALUE_TEXT,
                                 "5% · -26.0 dB"),
              "");
    EXPECT_EQ(accessibleMismatch(ambient->gain().slider(), Gtk::Accessible::Property::LABEL,
                                 "Ambient gain"),
              "");
    EXPECT_EQ(accessibleMismatch(commentary->gain().slider(), Gtk::Accessible::Property::LABEL,
                                 "Audio gain"),
              "");
    // The preset is announced by what it sets, not by its "5%" alone.
    EXPECT_EQ(accessibleMismatch(ambient->fivePercent(), Gtk::Accessible::Property::LABEL,
                                 "Set ambient gain to 5%"),
              "");
    EXPECT_EQ(ambient->fivePercent().get_tooltip_text(), "Set ambient gain to 5%");
    EXPECT_EQ(
        accessibleMismatch(commentary->resetGain(), Gtk::Accessible::Property::LABEL, "Reset gain"),
        "");
    // The engine gets the stored gain, not the rounded figure of the label. Only the latest call
    // counts, since the slider move above may have logged its own.
    EXPECT_EQ(harness.engine->callsStartingWith("setAmbient").back(), "setAmbient -26.0206 true 0");
}

TEST_F(AudioCardsTest, MuteButtonsToggleAndSayWhatTheyWillDo) {
    click(commentary->mute());
    EXPECT_TRUE(inputs().muted().get());
    // The label names what the next press does, so a muted card reads "Unmute"; the "attention"
    // class shows the present state.
    EXPECT_EQ(accessibleMismatch(commentary->mute(), Gtk::Accessible::Property::LABEL, "Unmute"),
              "");
    EXPECT_TRUE(commentary->mute().has_css_class("attention"));
    // With a newly chosen ambient device the mute is on, so the first click below unmutes, the
    // reverse of the commentary case.
    inputs().setAmbientID("mic-2");
    EXPECT_TRUE(inputs().ambientMuted().get());
    EXPECT_EQ(ambient->device().get_text(), "HDMI audio");
    EXPECT_EQ(
        accessibleMismatch(ambient->mute(), Gtk::Accessible::Property::LABEL, "Unmute ambient"),
        "");
    click(ambient->mute());
    EXPECT_FALSE(inputs().ambientMuted().get());
    EXPECT_EQ(accessibleMismatch(ambient->mute(), Gtk::Accessible::Property::LABEL, "Mute ambient"),
              "");
    EXPECT_FALSE(ambient->mute().has_css_class("attention"));
}

TEST_F(AudioCardsTest, ATypedDelaySnapsToItsStepAndStaysInRange) {
    inputs().setAudioID("mic-1");
    Gtk::SpinButton& stepper = commentary->delay().stepper();
    EXPECT_EQ(accessibleMismatch(stepper, Gtk::Accessible::Property::LABEL, "Commentator delay"),
              "");
    struct Case {
        const char* typed;
        std::int64_t stored;
    };
    // The step is 10 ms and the range 0 to 2000: 1234 goes to the nearest step, 5000 to the limit,
    // and 120 stays. The checks after the loop build on 120, so that case must stay last.
    for (const Case& c : {Case{"1234", 1230}, Case{"5000", 2000}, Case{"120", 120}}) {
        SCOPED_TRACE(c.typed);
        // set_text() only changes what is displayed; update() parses it and commits the value, as
        // leaving the field would.
        stepper.set_text(c.typed);
        stepper.update();
        EXPECT_EQ(inputs().delayMS().get(), c.stored);
        EXPECT_EQ(std::string(commentary->delay().label().get_text()),
                  "Delay: +" + std::to_string(c.stored) + " ms");
    }
    // Saved for this microphone with camera one's device and format.
    EXPECT_EQ(harness.defaults->integerValue(inputs().delayKey("commentary", "mic-1")), 120);
    step(stepper, GTK_SCROLL_STEP_UP);
    EXPECT_EQ(inputs().delayMS().get(), 130);
    // At either end a further step must stay put and not wrap round to the other end.
    stepper.set_value(0);
    step(stepper, GTK_SCROLL_STEP_DOWN);
    EXPECT_EQ(inputs().delayMS().get(), 0);
    stepper.set_value(2000);
    step(stepper, GTK_SCROLL_STEP_UP);
    EXPECT_EQ(inputs().delayMS().get(), 2000);
    EXPECT_EQ(accessibleMismatch(ambient->delay().stepper(), Gtk::Accessible::Property::LABEL,
                                 "Ambient delay"),
              "");
}

TEST_F(AudioCardsTest, ARestoredDelayShowsForTheNewInput) {
    // Stored before the microphone is chosen, because choosing it is what loads its delay.
    harness.defaults->setInteger(inputs().delayKey("commentary", "mic-2"), 340);
    inputs().setAudioID("mic-2");
    EXPECT_EQ(commentary->delay().label().get_text(), "Delay: +340 ms");
    EXPECT_EQ(commentary->delay().stepper().get_value(), 340);
    EXPECT_EQ(inputs().delayMS().get(), 340);
}

TEST_F(AudioCardsTest, LongDeviceNamesWithMarkupShowAsPlainTextOnTwoLines) {
    // The name holds a tag and a bare ampersand, which Pango markup would swallow or reject, and
    // 190 letters without a space, which cannot wrap between words.
    const std::string name = "<span>Mixer</span> & " + std::string(190, 'm');
    harness.devices->audio = {{"/dev/snd/by-id/usb-Mixer", name}};
    inputs().refreshDevices();
    inputs().setAudioID("/dev/snd/by-id/usb-Mixer");
    EXPECT_EQ(std::string(commentary->device().get_text()), name);
    EXPECT_FALSE(commentary->device().get_use_markup());
    EXPECT_EQ(commentary->device().get_lines(), 2);
    // A widget has no width until GTK has laid it out, so the main loop must run before measuring.
    ASSERT_TRUE(iterateUntil([&] { return commentary->get_width() > 0; }));
    EXPECT_LE(commentary->get_width(), 373);
    screenshot(*commentary, "audio-commentary-long-name");
}

}  // namespace
}  // namespace quelvo::window_test
