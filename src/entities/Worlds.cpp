/*
 * Holds each world as a function-local static, built on the first call and shared by all callers.
 */
#include "src/entities/Worlds.hpp"

namespace game {

EntityWorld& NPCWorld() {
    static EntityWorld w;
    return w;
}
EntityWorld& SiteWorld() {
    static EntityWorld w;
    return w;
}
EntityWorld& WorkshopWorld() {
    static EntityWorld w;
    return w;
}
EntityWorld& CommonWorld() {
    static EntityWorld w;
    return w;
}

} // namespace game
