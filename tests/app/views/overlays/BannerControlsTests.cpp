/*
 * Drives the banner editor through its widgets and checks the banner held by the model, the
 * banners passed to the engine and what the widgets then show. Each test calls present(), which
 * builds the editor over the harness's model, and then types, clicks or changes the model. Typed
 * text reaches the draft at once but goes on air only with a click or after three quiet seconds,
 * so tests move the harness clock by hand and compare banner counts around a step.
 */
#include <chrono>

#include "../OverlayViewTest.hpp"
#include "base/Text.hpp"
#include "model/BannerState.hpp"
#include "views/overlays/BannerControls.hpp"

namespace quelvo::window_test {
namespace {

using namespace std::chrono_literals;
using Position = BroadcastBanner::Position;

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class BannerControlsTest : public OverlayViewTest<BannerControls> {
  protected:
    BannerControls& present() {
        QuelvoModel& model = harness.model();
        return presentOver(model.banner(), model.content(), model.broadcast());
    }
    // The banner the model has published, as opposed to the draft that follows the typed text.
    const BroadcastBanner& onAir() { return harness.model().banner().banner().get(); }
    // Tests take this count before a step and compare the difference, since earlier steps may have
    // sent banners too.
    std::size_t banners() { return harness.engine->banners.size(); }
    // Changes the logo in a copy of the current board and sets the whole board back, so its other
    // fields keep their values; std::nullopt removes the logo.
    void withHomeLogo(std::optional<LogoFile> logo) {
        Scoreboard board = harness.model().content().scoreboard().get();
        board.homeLogo = std::move(logo);
        harness.model().content().setScoreboard(std::move(board));
    }
    static LogoFile logoOf(const std::string& bytes) {
        return LogoFile(Bytes(bytes.begin(), bytes.end()));
    }
    // Encodes the image through a file in the fixture's folder and reads the bytes back, which
    // gives a PNG the button can decode.
    LogoFile smallPng() {
        auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, 8, 8);
        auto cr = Cairo::Context::create(surface);
        cr->set_source_rgb(0.9, 0.2, 0.1);
        cr->paint();
        surface->write_to_png((folder.path() / "logo.png").string());
        return logoOf(folder.read("logo.png"));
    }
};

TEST_F(BannerControlsTest, PlacementActsAtOnceWhileTypedTextWaitsForAPause) {
    present();
    view->line1().set_text("Halftime");
    // Counted while the typed line still waits. The click must then send exactly one banner, with
    // both the new position and the waiting text.
    const std::size_t before = banners();
    click(view->picker().cell(Position::top));
    ASSERT_EQ(banners(), before + 1);
    EXPECT_TRUE(onAir().visible);
    EXPECT_EQ(onAir().position, Position::top);
    EXPECT_EQ(onAir().line1, "Halftime");
    EXPECT_TRUE(view->picker().cell(Position::top).lit());
    EXPECT_EQ(view->picker().cell(Position::top).get_tooltip_text(), "Hide banner");
    EXPECT_EQ(view->picker().cell(Position::bottom).get_tooltip_text(), "Show banner at bottom");

    // The second edit restarts the pause. Without that, "Go" would be sent three seconds after it
    // was typed, one second into the next advance. The last nanosecond completes three seconds
    // after "Go North" and sends one banner.
    view->line2().set_text("Go");
    harness.main.advance(2s);
    view->line2().set_text("Go North");
    harness.main.advance(3s - 1ns);
    EXPECT_EQ(banners(), before + 1);
    harness.main.advance(1ns);
    ASSERT_EQ(banners(), before + 2);
    EXPECT_EQ(onAir().line2, "Go North");
    screenshot(*view, "banner-controls-top");

    click(view->picker().cell(Position::top));
    EXPECT_FALSE(onAir().visible);
    EXPECT_EQ(onAir().position, Position::top);
    EXPECT_EQ(banners(), before + 3);
}

TEST_F(BannerControlsTest, ALongLineKeepsItsFirstEightyCharactersAndTheCaret) {
    // One family is five code points, three emoji with two joiners between them, but counts as one
    // character, so a cut by code points could split it.
    const std::string family = repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 100);
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"81 letters", std::string(81, 'a'), std::string(80, 'a')},
        {"80 letters", std::string(80, 'b'), std::string(80, 'b')},
        {"joined emoji", family + std::string(100, 'c'), text::prefixCharacters(family, 80)},
        {"combining accents", repeated("e\u0301", 90), repeated("e\u0301", 80)},
    };
    present();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->line1().set_text("");
        view->line1().set_text(c.text);
        EXPECT_EQ(std::string(view->line1().get_text()), c.kept);
        EXPECT_EQ(text::characterCount(std::string(view->line1().get_text())), 80u);
        EXPECT_EQ(harness.model().banner().bannerDraft()->line1, c.kept);
        // The caret counts code points, as Glib::ustring does, while the limit counts characters:
        // 80 accented letters are 160 code points, so a caret at 160 is still in range.
        EXPECT_LE(view->line1().get_position(), int(Glib::ustring(c.kept).length()));
    }
    // A short edit inside a full line leaves the caret where it was.
    view->line2().set_text(std::string(80, 'x'));
    view->line2().set_position(10);
    int at = 10;
    // The insert makes 82 letters, so the last two x's are dropped and 68 remain after "yy". The
    // call advances the variable, not the caret.
    view->line2().insert_text("yy", 2, at);
    EXPECT_EQ(std::string(view->line2().get_text()),
              std::string(10, 'x') + "yy" + std::string(68, 'x'));
    EXPECT_EQ(view->line2().get_position(), 10);
}

TEST_F(BannerControlsTest, MarkupAndSpacesAreTextLikeAnyOther) {
    present();
    view->line1().set_text("<b>North</b> &amp;   <i>");
    view->line2().set_text("    ");
    click(view->picker().cell(Position::bottom));
    // On air, the run of three spaces becomes one, and a line of spaces becomes empty, so lines()
    // leaves it out. Tags and entities stay letter for letter, and the field keeps what was typed.
    EXPECT_EQ(onAir().line1, "<b>North</b> &amp; <i>");
    EXPECT_EQ(onAir().line2, "");
    EXPECT_EQ(onAir().lines(), (std::vector<std::string>{"<b>North</b> &amp; <i>"}));
    EXPECT_EQ(std::string(view->line1().get_text()), "<b>North</b> &amp;   <i>");
}

TEST_F(BannerControlsTest, TheCheckmarkTakesTheColourThatReadsOnTheSwatch) {
    present();
    EXPECT_EQ(view->listedColors(),
              (std::vector<ScoreboardColorChoice>{ScoreboardColorChoice::quelvo,
                                                  ScoreboardColorChoice::neutralOne,
                                                  ScoreboardColorChoice::neutralTwo}));
    const struct {
        ScoreboardColorChoice choice;
        bool dark;
    } cases[] = {{ScoreboardColorChoice::neutralTwo, true},
                 {ScoreboardColorChoice::neutralOne, false},
                 {ScoreboardColorChoice::quelvo, false}};
    // Each case picks a different colour from the one before, so the inner loop also proves that
    // the checkmark left the old button.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.choice)));
        BannerColorButton& button = view->color(c.choice);
        const std::size_t before = banners();
        click(button);
        EXPECT_EQ(harness.model().banner().bannerColorChoice().get(), c.choice);
        EXPECT_EQ(banners(), before + 1);
        EXPECT_TRUE(button.check().get_visible());
        EXPECT_EQ(button.check().has_css_class("dark"), c.dark);
        EXPECT_EQ(button.check().has_css_class("light"), !c.dark);
        for (ScoreboardColorChoice other : view->listedColors()) {
            EXPECT_EQ(view->color(other).check().get_visible(), other == c.choice);
        }
    }
    EXPECT_EQ(view->color(ScoreboardColorChoice::neutralTwo).swatch().fill(),
              ScoreboardColors::color("#F2F3F5"));
    screenshot(*view, "banner-controls-no-game");
}

TEST_F(BannerControlsTest, AMissingTeamColourIsDimmedAndTheChoiceIsTheBannersOwn) {
    harness.loadCode("12345");
    harness.model().content().loadScoreboardColors(ScoreboardColors("#112233", std::nullopt));
    present();
    EXPECT_EQ(view->listedColors(),
              (std::vector<ScoreboardColorChoice>{ScoreboardColorChoice::teamOne,
                                                  ScoreboardColorChoice::teamTwo,
                                                  ScoreboardColorChoice::quelvo}));
    BannerColorButton& secondary = view->color(ScoreboardColorChoice::teamTwo);
    EXPECT_FALSE(secondary.is_sensitive());
    EXPECT_NEAR(secondary.get_opacity(), 0.35, 0.01);
    EXPECT_EQ(secondary.get_tooltip_text(), "Team color 2");
    EXPECT_EQ(accessibleMismatch(secondary, Gtk::Accessible::Property::LABEL,
                                 "Banner color: Team color 2"),
              "");
    // Read before the click, because banner and scoreboard each keep a colour choice and only the
    // banner's may move.
    const ScoreboardColorChoice board = harness.model().content().scoreboardColorChoice().get();
    click(view->color(ScoreboardColorChoice::quelvo));
    EXPECT_EQ(harness.model().banner().bannerColorChoice().get(), ScoreboardColorChoice::quelvo);
    EXPECT_EQ(harness.model().content().scoreboardColorChoice().get(), board);
    screenshot(*view, "banner-controls-game-no-secondary");
}

TEST_F(BannerControlsTest, TheLogoButtonNeedsALogoAndShowsOnlyOneItCanRead) {
    present();
    BannerLogoButton& logo = view->logo();
    EXPECT_FALSE(logo.is_sensitive());
    EXPECT_FALSE(logo.showsLogo());
    EXPECT_EQ(accessibleMismatch(logo, Gtk::Accessible::Property::VALUE_TEXT, "Unchecked"), "");

    // A PNG whose header announces 6000 x 6000 pixels is refused before any pixel is made.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x17\x70\0\0\x17\x70\x08\x06\0\0\0", 29);
    // The explicit length of 29 above is needed because the literal holds zero bytes, at which a
    // plain C string would end.
    huge += std::string(4, '\0');
    // Having a logo and being able to draw it are separate: the unreadable files still enable the
    // button, but showsLogo() stays false. The readable one comes last because the click and
    // screenshot below use it.
    const struct {
        const char* name;
        LogoFile file;
        bool drawn;
    } cases[] = {{"damaged", logoOf("not an image"), false},
                 {"6000 x 6000", logoOf(huge), false},
                 {"small PNG", smallPng(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withHomeLogo(c.file);
        EXPECT_TRUE(logo.is_sensitive());
        EXPECT_EQ(logo.showsLogo(), c.drawn);
    }
    const std::size_t before = banners();
    click(logo);
    EXPECT_TRUE(harness.model().banner().bannerShowLogo().get());
    EXPECT_EQ(accessibleMismatch(logo, Gtk::Accessible::Property::VALUE_TEXT, "Checked"), "");
    ASSERT_EQ(banners(), before + 1);
    EXPECT_TRUE(harness.engine->banners.back().logo.has_value());
    screenshot(*view, "banner-controls-logo");
    // Taking the logo away disables the button but does not clear the choice, which still reads as
    // checked.
    withHomeLogo(std::nullopt);
    EXPECT_FALSE(logo.is_sensitive());
    EXPECT_EQ(accessibleMismatch(logo, Gtk::Accessible::Property::VALUE_TEXT, "Checked"), "");
}

}  // namespace
}  // namespace quelvo::window_test
