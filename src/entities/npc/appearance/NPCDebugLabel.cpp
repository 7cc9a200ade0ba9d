/*
 * Builds four text lines under one node and keeps their strings. The timer calls refresh(), which
 * formats the NPC's current values into the string members and passes them on through show();
 * face() works apart from this and turns the whole group at once.
 */
#include "src/entities/npc/appearance/NPCDebugLabel.hpp"

#include "engine/render/scene/Color.hpp"
#include "src/entities/LabelTexts.hpp"
#include "src/models/fonts/Fonts.hpp"

namespace game {

namespace {

struct LineStyle {
    glm::vec3 position;
    float scale;
    std::uint32_t color;
};
// Entry i styles lines_[i], so the order here must match show(). Positions are relative to the
// group, which itself sits at y 1: before any turning, the name line is at y 2 inside the NPC's
// node.
constexpr LineStyle kLines[4] = {{{0, 1, 0}, 0.25f, 0xffa500},  // name, health, satisfaction
                                 {{0, 0.5f, 0}, 0.25f, 0xffffff},  // needs
                                 {{0, 0.25f, 0}, 0.2f, 0xffffff},  // desires
                                 {{0, 0, 0}, 0.2f, 0xffffff}};     // decision

} // namespace

NPCDebugLabel::NPCDebugLabel(std::shared_ptr<NPCEntity> entity, render::Node& root)
    : entity_(std::move(entity)), group_(std::make_shared<render::Node>()) {
    group_->name = "NPCDebugLabel";
    group_->position = {0, 1, 0};
    const auto font = labelFont();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        auto text = std::make_shared<render::Text>(font);
        text->position = kLines[i].position;
        text->scale = glm::vec3(kLines[i].scale);
        render::TextMaterial& m = text->textMaterial();
        m.color = render::hexColor(kLines[i].color);
        m.depthTest = false;
        text->renderOrder = kRenderOrder;
        group_->add(text);
        lines_[i] = std::move(text);
    }
    // Runs before any refresh(), so the health and satisfaction strings passed to nameLine() are
    // still empty.
    show();
    root.add(group_);
    timer_ = core::EventLoop::current().setInterval(1000, [this] { refresh(); });
}

NPCDebugLabel::~NPCDebugLabel() { group_->removeFromParent(); }

void NPCDebugLabel::refresh() {
    needs_ = needsText(entity_->needs);
    desires_ = desiresText(entity_->desires);
    decision_ = decisionText(entity_->decision);
    health_ = fixedNumber(entity_->health.current, 2);
    satisfaction_ = fixedNumber(entity_->satisfaction.current, 2);
    show();
}

// A line whose text did not change is not laid out again.
void NPCDebugLabel::show() {
    lines_[0]->setText(nameLine(entity_->name, health_, satisfaction_));
    lines_[1]->setText(needs_);
    lines_[2]->setText(desires_);
    lines_[3]->setText(decision_);
}

// Reads back what the text nodes were last given, which can lag behind the record until the next
// refresh().
std::array<std::string, 4> NPCDebugLabel::lines() const {
    return {lines_[0]->text(), lines_[1]->text(), lines_[2]->text(), lines_[3]->text()};
}

void NPCDebugLabel::face(glm::vec3 cameraPosition) {
    // Brings the world transform up to date first, since the target is in world space and the
    // NPC's node may have moved this frame.
    group_->updateWorldFromRoot();
    group_->lookAt(cameraPosition);
}

} // namespace game
