#pragma once
// The seven process-wide stores. `stores()` holds them for the whole run; units read and watch them
// and never own them.
#include "state/SettingsStore.hpp"
#include "state/Store.hpp"

#include <string>

namespace state {

struct InitState {
    bool initialized = false;
    bool operator==(const InitState&) const = default;
};
class InitStore : public Store<InitState> {
public:
    void setInitialized(bool v) { update([&](auto& s) { s.initialized = v; }); }
};

struct CampaignState {
    std::string campaignId;  // empty: no campaign
    bool operator==(const CampaignState&) const = default;
};
class CampaignStore : public Store<CampaignState> {
public:
    void setCampaignId(std::string v) { update([&](auto& s) { s.campaignId = std::move(v); }); }
};

struct MenuState {
    bool inMainMenu = true;
    std::string menuScreen;  // "", "new", "settings", "quit"
    bool operator==(const MenuState&) const = default;
};
class MenuStore : public Store<MenuState> {
public:
    void setInMainMenu(bool v) { update([&](auto& s) { s.inMainMenu = v; }); }
    // Asking for the screen that is open closes it.
    void setMenuScreen(std::string v) {
        update([&](auto& s) { s.menuScreen = (v == s.menuScreen) ? std::string() : std::move(v); });
    }
};

struct TimeConfigState {
    double hoursInDay = 24;
    double minutesInHour = 60;
    double secondsInMinute = 60;
    double timeMultiplier = 1;
    double nightProportion = 0.25;
    bool operator==(const TimeConfigState&) const = default;
};
// Out-of-bounds values (NaN included) keep the current value; the combined setter takes the
// field's default instead.
class TimeConfigStore : public Store<TimeConfigState> {
public:
    void setHoursInDay(double v);
    void setMinutesInHour(double v);
    void setSecondsInMinute(double v);
    void setTimeMultiplier(double v);
    void setNightProportion(double v);
    void setTimeConfiguration(double timeMultiplier, double hoursInDay, double minutesInHour,
                              double secondsInMinute, double nightProportion);
};

struct RegionState {
    std::string regionId;  // empty: the world map
    bool operator==(const RegionState&) const = default;
};
class RegionStore : public Store<RegionState> {
public:
    void setRegionId(std::string v) { update([&](auto& s) { s.regionId = std::move(v); }); }
};

struct ToolsState {
    struct EntityTools {
        std::string activeTool = "ADD";     // "ADD", "REMOVE"
        std::string activeEntity = "NPC";   // "NPC", "RESOURCE", "DWELLING", "WORKSHOP"
        bool operator==(const EntityTools&) const = default;
    };
    struct TerrainTools {
        std::string activeTool = "RISE";    // "RISE", "LOWER", "SMOOTH", "FLATTEN"
        bool operator==(const TerrainTools&) const = default;
    };
    struct PaintTools {
        std::string activeTool = "PAINT";   // "PAINT", "ERASE"
        bool operator==(const PaintTools&) const = default;
    };
    std::string mode = "ENTITY";            // "ENTITY", "TERRAIN", "PAINT"
    EntityTools entity;
    TerrainTools terrain;
    PaintTools paint;
    bool operator==(const ToolsState&) const = default;
};
class ToolsStore : public Store<ToolsState> {
public:
    void setMode(std::string v) { update([&](auto& s) { s.mode = std::move(v); }); }
    void setEntityActiveTool(std::string v) { update([&](auto& s) { s.entity.activeTool = std::move(v); }); }
    void setEntityActiveEntity(std::string v) { update([&](auto& s) { s.entity.activeEntity = std::move(v); }); }
    void setTerrainActiveTool(std::string v) { update([&](auto& s) { s.terrain.activeTool = std::move(v); }); }
    void setPaintActiveTool(std::string v) { update([&](auto& s) { s.paint.activeTool = std::move(v); }); }
};

struct Stores {
    InitStore init;
    CampaignStore campaign;
    MenuStore menu;
    TimeConfigStore time;
    RegionStore region;
    ToolsStore tools;
    SettingsStore settings;
};

Stores& stores();
// Tests only: every store back to its defaults (watchers stay; the settings store is detached from
// its storage and works in memory).
void resetStores();

} // namespace state
