#include "mainscreen/measure_screen.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/text_conversions.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "mainscreen/execute_run.hpp"
#include "ui/graphics.hpp"
#include "ui/input_fields.hpp"
#include "ui/messages.hpp"
#include "ui/mouse.hpp"
#include "ui/primitives.hpp"
#include "ui/region_save.hpp"

namespace mainscreen {
namespace {

constexpr const char* ScreenCopy = "tmp\\ms";
constexpr int Escape = 27;

// The panel over the drawing area, and its parts.
constexpr int PanelLeft = 122, PanelTop = 28, PanelWidth = 506, PanelHeight = 438;
constexpr int LabelX = 140, FieldX = 262, FieldWidth = 150, FieldTop = 62, FieldStep = 16;
constexpr int FieldCount = 10;  // phase, psi, rho, five readings, two uncertainties
constexpr int ButtonX = 440, ButtonWidth = 150;
constexpr int ClearY = 62, CloseY = 84;
constexpr int RankingTop = 258, RankingStep = 14, RankingRows = 10;
constexpr int RowLeft = 134, RowRight = 616;

// The plan's panel, where the readout shows its candidates.
constexpr int PlanLeft = 120, PlanTop = 26, PlanRight = 350, PlanBottom = 130;

enum Field { Phase, Psi, Rho, Tilt1, Tilt5 = Tilt1 + 4, Sigma, SigmaRatio };

int FieldY(int field) {
    return FieldTop + FieldStep * field;
}
int RankingY(int row) {
    return RankingTop + RankingStep * row;
}

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Label(int field) {
    if (field >= Tilt1 && field <= Tilt5) return "tilt " + std::to_string(field - Tilt1 + 1) + " (x, y)";
    static const char* const Labels[] = {"phase", "psi (deg)", "rho",         "",         "", "",
                                         "",      "",          "sigma (deg)", "sigma rho"};
    return Labels[field];
}

std::string ValueText(const core::MeasureInput& m, int field) {
    switch (field) {
        case Phase:
            return core::PhaseNames[m.phase];
        case Psi:
            return m.psi ? Fixed(*m.psi, 2) : "-";
        case Rho:
            return m.rho ? Fixed(*m.rho, 3) : "-";
        case Sigma:
            return Fixed(m.sigmaAngle, 2);
        case SigmaRatio:
            return Fixed(m.sigmaRatio, 3);
        default: {
            const std::size_t k = static_cast<std::size_t>(field - Tilt1);
            return k < m.tilts.size() ? Fixed(m.tilts[k].tx, 1) + ", " + Fixed(m.tilts[k].ty, 1) : "-";
        }
    }
}

// A real written whole, as the options take it.
std::optional<double> Real(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Asks for the field's value: "-" clears it, Enter alone keeps it; what does not read beeps.
void AskField(core::MeasureInput& m, int field) {
    const std::string shown = ValueText(m, field);
    const std::string typed = Trimmed(ui::AskText(Label(field) + " : ", shown));
    if (typed == shown) return;
    const bool clear = typed == "-";
    if (field == Psi || field == Rho) {
        std::optional<double>& value = field == Psi ? m.psi : m.rho;
        if (clear) {
            value.reset();
        } else if (const auto read = Real(typed)) {
            value = *read;
        } else {
            ui::Beep();
        }
        return;
    }
    if (field == Sigma || field == SigmaRatio) {
        const auto read = Real(typed);
        if (read && *read > 0) {
            (field == Sigma ? m.sigmaAngle : m.sigmaRatio) = *read;
        } else {
            ui::Beep();
        }
        return;
    }
    const std::size_t k = static_cast<std::size_t>(field - Tilt1);
    if (clear) {
        if (k < m.tilts.size()) m.tilts.erase(m.tilts.begin() + static_cast<std::ptrdiff_t>(k));
        return;
    }
    const std::size_t comma = typed.find(',');
    const auto tx = comma == std::string::npos ? std::nullopt : Real(Trimmed(typed.substr(0, comma)));
    const auto ty = comma == std::string::npos ? std::nullopt : Real(Trimmed(typed.substr(comma + 1)));
    if (!tx || !ty) {
        ui::Beep();
        return;
    }
    // A reading beyond the ones given goes after them: the readings stay in the order reached.
    if (k < m.tilts.size()) {
        m.tilts[k] = {*tx, *ty};
    } else {
        m.tilts.push_back({*tx, *ty});
    }
}

void DrawField(const core::MeasureInput& m, int field) {
    const int y = FieldY(field);
    ui::DrawBevelPanel(FieldX, y - 2, FieldWidth, 12, ui::Black, ui::LightGray);
    ui::DrawShadowText(FieldX + 6, y, field == Phase ? ui::Yellow : ui::LightMagenta, ValueText(m, field));
}

void DrawPanel(const core::MeasureInput& m) {
    ui::HidePointer();
    ui::DrawDialogPanel(PanelLeft, PanelTop, PanelWidth, PanelHeight, ui::LightCyan);
    ui::DrawShadowText(LabelX, 40, ui::Yellow, "measure: V on the two-fold pattern G");
    for (int field = 0; field < FieldCount; ++field) {
        ui::DrawShadowText(LabelX, FieldY(field), ui::LightCyan, Label(field));
        DrawField(m, field);
    }
    const auto button = [](int y, const char* caption) {
        ui::DrawButton(ButtonX, y, ButtonWidth, 15, ui::DarkGray, ui::LightGray, ui::DarkGray, ui::Cyan,
                       caption);
    };
    button(ClearY, "clear");
    button(CloseY, "close");
    ui::DrawShadowText(ButtonX, 114, ui::LightGray, "a field: type a value,");
    ui::DrawShadowText(ButtonX, 126, ui::LightGray, "- clears it");
    ui::DrawShadowText(LabelX, RankingTop - 18, ui::LightCyan, "     Q    P    alpha     chi2   weight");
    ui::DrawShadowText(LabelX, PanelTop + PanelHeight - 22, ui::LightGray,
                       "click a set: V1 := (Q, P), run it;  Esc: back");
    ui::ShowPointer();
}

// The ten best sets, or why there are none.
void DrawRanking(const core::MeasureInput& m, std::vector<core::Hypothesis>& shown) {
    ui::HidePointer();
    ui::FillArea(RowLeft - 4, RankingY(0) - 3, RowRight + 4, RankingY(RankingRows) + 2, ui::Black);
    shown.clear();
    if (const std::string problem = core::MeasureInputProblem(m); !problem.empty()) {
        // Two lines at most, broken at a blank.
        const std::size_t cut = problem.size() <= 58 ? problem.size() : problem.rfind(' ', 58);
        ui::DrawText(LabelX, RankingY(0), ui::LightGray, problem.substr(0, cut));
        if (cut < problem.size())
            ui::DrawText(LabelX, RankingY(1), ui::LightGray, base::CutText(problem.substr(cut + 1), 58));
    } else {
        const core::MeasureResult result = core::RankMeasurement(m);
        for (std::size_t i = 0; i < result.ranking.size() && i < RankingRows; ++i) {
            const core::Hypothesis& h = result.ranking[i];
            char text[96];
            std::snprintf(text, sizeof text, "%2zu %4s %4d %8.3f %8.2f %8.4f", i + 1, core::QLabelTable[h.q],
                          h.p, h.alpha, std::min(h.chi2, 99999.99), h.weight);
            std::string line = text;
            // Sets it cannot be told from: the almost-equal sign of the code page, and their places.
            if (!h.ties.empty()) {
                line += " \xF7";
                for (std::size_t t = 0; t < h.ties.size() && t < 3; ++t)
                    line += (t ? "," : "") + std::to_string(h.ties[t] + 1);
            }
            ui::DrawText(LabelX, RankingY(static_cast<int>(i)), i == 0 ? ui::LightGreen : ui::LightGray,
                         base::CutText(line, 58));
            shown.push_back(h);
        }
    }
    ui::ShowPointer();
}

// The plan of the set run: per trace row its tilt from G and, when the readings tell, the
// holder's reading and whether the holder gets there. Stays until a click or a key.
void ShowPlan(const core::MeasureInput& m, const core::Hypothesis& chosen) {
    core::MeasureResult ranked;
    ranked.ranking = {chosen};
    const core::MeasureResult plan = core::PlanFor(m, ranked, 0);
    ui::SaveRegion(PlanLeft, PlanTop, PlanRight, PlanBottom, 4);
    ui::HidePointer();
    ui::FillArea(PlanLeft, PlanTop, PlanRight, PlanBottom, ui::LightGray);
    ui::DrawText(PlanLeft + 5, PlanTop + 5, ui::Blue,
                 std::string("plan ") + core::PhaseNames[m.phase] + " " + core::QLabelTable[chosen.q] + " " +
                     std::to_string(chosen.p));
    ui::DrawText(PlanLeft + 5, PlanTop + 20, ui::Black, "row tilt   x     y");
    int y = PlanTop + 33;
    for (const core::PlanRow& row : plan.plan) {
        std::string line =
            std::to_string(row.row) + "  " + base::RealToTextSpaced(static_cast<float>(row.tiltFromG), 6, 2);
        if (row.holder) {
            line += base::RealToTextSpaced(static_cast<float>(row.holder->tx), 7, 1) +
                    base::RealToTextSpaced(static_cast<float>(row.holder->ty), 7, 1);
        }
        ui::DrawText(PlanLeft + 5, y, row.holder && !row.reachable ? ui::Red : ui::Black, line);
        y += 12;
    }
    if (!plan.holderPlanned) ui::DrawText(PlanLeft + 5, y + 2, ui::DarkGray, "holder: two readings or eta");
    ui::ShowPointer();
    ui::ShortPause();
    for (;;) {
        if (ui::ReadButtonPress(0).status != 0) break;
        if (const int key = ui::TakeWaitingKey(); key >= 0) break;
    }
    ui::RestoreRegion(PlanLeft, PlanTop, 4);
}

bool InPanel(int x, int y) {
    return ui::PointInBox(x, y, PanelLeft, PanelTop, PanelLeft + PanelWidth, PanelTop + PanelHeight);
}

}  // namespace

void RunMeasureScreen(core::RunSession& session, ScreenState& screen) {
    core::MeasureInput& m = screen.measure;
    m.phase = session.parameters.phase;
    ui::SaveScreenToFiles(ScreenCopy);
    DrawPanel(m);
    std::vector<core::Hypothesis> shown;
    DrawRanking(m, shown);
    std::optional<core::Hypothesis> chosen;
    for (;;) {
        const ui::Click click = ui::WaitClickOrKey();
        if (click.buttons == 0) {
            if (ui::TakeWaitingKey() == Escape) break;
            continue;
        }
        if (!InPanel(click.x, click.y) ||
            ui::PointInBox(click.x, click.y, ButtonX, CloseY, ButtonX + ButtonWidth, CloseY + 15))
            break;
        if (ui::PointInBox(click.x, click.y, ButtonX, ClearY, ButtonX + ButtonWidth, ClearY + 15)) {
            const int phase = m.phase;
            m = {};
            m.phase = phase;
        } else if (click.x >= LabelX && click.x <= FieldX + FieldWidth && click.y >= FieldY(Psi) - 3 &&
                   click.y < FieldY(FieldCount) - 3) {
            AskField(m, (click.y - FieldTop + 3) / FieldStep);
        } else if (click.x >= RowLeft && click.x <= RowRight && click.y >= RankingY(0) - 2 &&
                   click.y < RankingY(static_cast<int>(shown.size())) - 2) {
            chosen = shown[static_cast<std::size_t>((click.y - RankingY(0) + 2) / RankingStep)];
            break;
        } else {
            continue;
        }
        for (int field = Psi; field < FieldCount; ++field) DrawField(m, field);
        DrawRanking(m, shown);
    }
    ui::RestoreScreenFromFiles(ScreenCopy);
    ui::DeleteScreenFiles(ScreenCopy);
    if (!chosen) return;
    session.parameters.vectors[1] = {static_cast<std::uint8_t>(chosen->q),
                                     static_cast<std::uint8_t>(chosen->p)};
    ExecuteRun(session, screen);
    ShowPlan(m, *chosen);
}

}  // namespace mainscreen
