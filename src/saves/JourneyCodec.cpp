/*
 * Turns a journey into the bytes of a save file and back. Encoding builds a CBOR document,
 * compresses it with Brotli and puts a header with sizes and a checksum in front. Decoding takes
 * the same layers in reverse and compares sizes and checksum before it unpacks the body. The
 * decoding helpers throw Refused with a readable reason, which decodeJourney catches and hands
 * back as text, so a bad file yields a message and no journey.
 */
#include "src/saves/JourneyCodec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <sodium.h>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace game {
namespace {

constexpr std::array<char, 8> kMagic{'V', 'L', 'R', 'J', 'R', 'N', 'Y', '\0'};
// The checksum sits behind 32 bytes of header: magic 8, version 4, flags 4, body size 8, document
// size 8. With its own 32 bytes the written header comes to 64, which JourneyLimits::kHeaderBytes
// has to equal.
constexpr std::size_t kChecksumAt = 32;

// A reason a file is refused; caught once, at the top of decodeJourney.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Being noreturn, it lets helpers such as vec end in a refusal without returning a value.
[[noreturn]] void refuse(const std::string& why) { throw Refused(why); }

// Writes the low `bytes` bytes of v, least significant first, whatever the machine's own order:
// 258 in 4 bytes becomes 02 01 00 00.
void putLe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Does no bounds check, so the caller must know that at + bytes lies within the input;
// decodeJourney makes sure of it by testing the header length first.
std::uint64_t getLe(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    // The cast goes through unsigned char because a negative char would widen with its sign and
    // set all the higher bits of v.
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

// An unkeyed 32-byte hash over both pieces as if they were joined. headStart is the header up to
// the checksum, so a damaged version or size is noticed as well as a damaged body.
std::array<unsigned char, 32> checksum(std::string_view headStart, std::string_view body) {
    std::array<unsigned char, 32> out{};
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, out.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(headStart.data()), headStart.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    crypto_generichash_final(&st, out.data(), out.size());
    return out;
}

// ---- Encoding -------------------------------------------------------------------------------

// A record's present fields in record order, then its further fields. A decision refers to a
// workshop by its index in the saved workshop list.
Value recordFields(const Entity& e, std::span<const FieldAccess> table, const Fields* further, int decisionTarget = -1) {
    Value out = Value::object();
    for (const auto& f : table) {
        if (!e.has(f.name)) continue;
        if (f.name == "decision") {
            // The cast holds only while NPCEntity is the one kind whose table has a field of this
            // name. The workshop itself is not written, only the index passed in; a citizen with a
            // decision needs a real one, since fromDocument accepts no negative target.
            const auto& d = *static_cast<const NPCEntity&>(e).decision;
            out["decision"] = Value{{"objective", d.objective}, {"isNeed", d.isNeed}, {"target", decisionTarget},
                                    {"threshold", d.threshold}};
            continue;
        }
        out[std::string(f.name)] = *e.get(f.name);
    }
    // Assignment is by name, so a further field named like one already written replaces it.
    for (const auto& [name, v] : e.extra()) out[name] = v;
    // A decoded journey's further fields wait beside their records until the game thread sets them.
    if (further)
        for (const auto& [name, v] : *further) out[name] = v;
    return out;
}

Value clockValue(const JourneyClock& c) {
    return Value{{"time", c.time}, {"hoursInDay", c.hoursInDay}, {"minutesInHour", c.minutesInHour},
                 {"secondsInMinute", c.secondsInMinute}, {"timeMultiplier", c.timeMultiplier}};
}

// ---- Decoding -------------------------------------------------------------------------------

// Builds the document like nlohmann's own DOM parser, but stops at a nesting deeper than the
// journey ever has (the parser recurses per level) and at any number that is not finite.
class CheckedSax {
public:
    // The false turns off the DOM parser's own exceptions; its errors come back as a false result
    // instead.
    explicit CheckedSax(Value& root) : dom_(root, false) {}
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Value::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Value::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Value::number_float_t v, const std::string& s) {
        // CBOR, unlike JSON text, can carry NaN and infinities, so they have to be stopped here.
        if (!std::isfinite(v)) return fail("a number is not finite (NaN or infinite)");
        return dom_.number_float(v, s);
    }
    bool string(std::string& v) { return dom_.string(v); }
    bool binary(Value::binary_t& v) { return dom_.binary(v); }
    // The level is counted before the DOM parser opens the container, so one that is too deep is
    // not built. end_object and end_array take the level off again.
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool key(std::string& k) { return dom_.key(k); }
    bool end_object() { --depth_; return dom_.end_object(); }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() { --depth_; return dom_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return fail(e.what()); }
    const std::string& error() const { return error_; }

private:
    // A container at exactly kMaxDepth still passes; one level more returns false, which stops the
    // parse.
    bool deeper() { return ++depth_ <= JourneyLimits::kMaxDepth || fail("the document is nested too deeply"); }
    bool fail(std::string why) {
        // The first reason is kept, as a later one may only follow from it.
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<Value> dom_;
    std::size_t depth_ = 0;
    std::string error_;
};

// A missing member is refused, but one that is present and null is returned for the caller to
// judge, as the camera needs. The result refers into the document and must not outlive it.
const Value& member(const Value& object, const char* name, const std::string& where) {
    if (!object.is_object()) refuse(where + " is not a record");
    auto it = object.find(name);
    if (it == object.end()) refuse(where + " has no " + name);
    return *it;
}
double number(const Value& object, const char* name, const std::string& where, double lo, double hi) {
    const Value& v = member(object, name, where);
    if (!v.is_number()) refuse(where + "." + name + " is not a number");
    const double d = v.get<double>();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. Both bounds are allowed values.
    if (!(d >= lo && d <= hi)) refuse(where + "." + name + " is out of range: " + v.dump());
    return d;
}
std::string text(const Value& v, const std::string& where, std::size_t limit = JourneyLimits::kMaxText) {
    if (!v.is_string()) refuse(where + " is not a text");
    auto s = v.get<std::string>();
    // The limit is in bytes, so text outside ASCII reaches it with fewer characters.
    if (s.size() > limit) refuse(where + " is too long");
    return s;
}
Vec3 vec(const Value& v, const std::string& where) {
    try {
        // The conversion's own exception would not say which vector was wrong, so it is exchanged
        // for a refusal that names the place.
        return v.get<Vec3>();
    } catch (const Value::exception&) {
        refuse(where + " is not a vector of three numbers");
    }
}
// The length an array member claims, checked against its limit before anything is made for it.
const Value& list(const Value& doc, const char* name, std::size_t expected) {
    const Value& v = member(doc, name, "the journey");
    if (!v.is_array()) refuse(std::string("the journey's ") + name + " is not a list");
    // This equality is what lets fromDocument index the list up to the announced count without
    // testing each index.
    if (v.size() != expected) refuse(std::string("the journey's ") + name + " does not hold the count it announces");
    return v;
}

void checkStat(const Stat& s, const std::string& where) {
    if (!(s.current >= 0 && s.current <= 1)) refuse(where + " is out of range: " + std::to_string(s.current));
}

bool isTyped(std::span<const FieldAccess> table, std::string_view name) {
    for (const auto& f : table)
        if (f.name == name) return true;
    return false;
}

// Sets the saved fields on a fresh record of the kind and deletes the typed fields the save
// lacks. Typed fields are set here, off the game thread (their access names no new component);
// further fields are kept for the game thread.
void fill(Entity& e, std::span<const FieldAccess> table, const Value& fields, Fields& further, const std::string& where,
          const std::function<bool(const std::string&, const Value&)>& special = {}) {
    if (!fields.is_object()) refuse(where + " is not a record");
    for (const auto& [name, v] : fields.items()) {
        // The special handler goes first and returns true for a field it has dealt with. A
        // citizen's decision takes this way, because it needs the list of workshops, which set()
        // is not given.
        if (special && special(name, v)) continue;
        if (isTyped(table, name)) {
            if (!e.set(name, v)) refuse(where + "." + name + " has the wrong form");
        } else {
            if (name.size() > JourneyLimits::kMaxText) refuse(where + " has a field with too long a name");
            further.emplace(name, v);
        }
    }
    for (const auto& f : table)
        if (!fields.contains(std::string(f.name)) && e.has(f.name)) e.erase(f.name);
}

JourneyData fromDocument(const Value& doc) {
    if (!doc.is_object()) refuse("the document is not a record");
    // Each contains() has to come before its lookup: on a const document, operator[] with a
    // missing key is undefined behaviour.
    if (!doc.contains("game") || doc["game"] != "Vellorian" || !doc.contains("campaign") || doc["campaign"] != "original")
        refuse("it is not a journey of the original campaign");
    JourneyData j;
    const Value& c = member(doc, "clock", "the journey");
    j.clock.time = number(c, "time", "the clock", 0, 1e15);
    // The three unit lengths start at 1, so no day, hour or minute can be empty, while the time
    // and the multiplier may be 0.
    j.clock.hoursInDay = number(c, "hoursInDay", "the clock", 1, 1e6);
    j.clock.minutesInHour = number(c, "minutesInHour", "the clock", 1, 1e6);
    j.clock.secondsInMinute = number(c, "secondsInMinute", "the clock", 1, 1e6);
    j.clock.timeMultiplier = number(c, "timeMultiplier", "the clock", 0, 1000);
    j.speed = number(doc, "speed", "the journey", 0, 1000);
    j.regionId = text(member(doc, "regionId", "the journey"), "the region");
    // The member itself must be there; null stands for a journey without a camera, as
    // journeyDocument writes it.
    if (const Value& cam = member(doc, "camera", "the journey"); !cam.is_null()) {
        j.camera = JourneyCamera{vec(member(cam, "position", "the camera"), "the camera's position"),
                                 vec(member(cam, "target", "the camera"), "the camera's target"),
                                 number(cam, "zoom", "the camera", 1e-6, 1e6)};
    }
    // A 64-bit Mersenne twister's state: 312 numbers of up to 20 digits.
    j.randomState = text(member(doc, "random", "the journey"), "the random state", 8192);

    // The counts are bounded before anything is sized by them, and the range check also keeps the
    // casts to size_t well defined.
    const Value& counts = member(doc, "counts", "the journey");
    const auto citizens = static_cast<std::size_t>(number(counts, "citizens", "the counts", 0, JourneyLimits::kMaxCitizens));
    const auto sites = static_cast<std::size_t>(number(counts, "sites", "the counts", 0, JourneyLimits::kMaxSites));
    const auto workshops = static_cast<std::size_t>(number(counts, "workshops", "the counts", 0, JourneyLimits::kMaxWorkshops));

    // Workshops have to be complete before the citizens are read, because each decision takes its
    // target from j.workshops.
    const Value& ws = list(doc, "workshops", workshops);
    j.workshops.reserve(workshops);
    // Every record gets a slot, even if it stays empty, so that index i means the same workshop in
    // both lists.
    j.workshopFurther.resize(workshops);
    for (std::size_t i = 0; i < workshops; ++i) {
        auto w = std::make_shared<WorkshopEntity>();
        fill(*w, WorkshopEntity::fieldTable(), ws[i], j.workshopFurther[i], "workshop " + std::to_string(i));
        j.workshops.push_back(std::move(w));
    }

    const Value& ss = list(doc, "sites", sites);
    j.sites.reserve(sites);
    j.siteFurther.resize(sites);
    for (std::size_t i = 0; i < sites; ++i) {
        const std::string where = "site " + std::to_string(i);
        // A site is wrapped as a kind beside its fields, because the kind decides which record is
        // made and which field table applies.
        const std::string kind = text(member(ss[i], "kind", where), where + ".kind");
        const Value& fields = member(ss[i], "fields", where);
        if (kind == "resource") {
            auto r = std::make_shared<ResourceEntity>();
            fill(*r, ResourceEntity::fieldTable(), fields, j.siteFurther[i], where);
            j.sites.push_back(std::move(r));
        } else if (kind == "dwelling") {
            auto d = std::make_shared<DwellingEntity>();
            fill(*d, DwellingEntity::fieldTable(), fields, j.siteFurther[i], where);
            j.sites.push_back(std::move(d));
        } else {
            refuse(where + " is of an unknown kind");
        }
    }

    const Value& ns = list(doc, "citizens", citizens);
    j.npcs.reserve(citizens);
    j.npcFurther.resize(citizens);
    // The -1 stays for a citizen without a decision.
    j.decisionTargets.assign(citizens, -1);
    for (std::size_t i = 0; i < citizens; ++i) {
        const std::string where = "citizen " + std::to_string(i);
        auto n = std::make_shared<NPCEntity>();
        // Captures this round's i, n and where by reference, which is sound because fill calls it
        // before the round ends.
        auto decision = [&](const std::string& name, const Value& v) {
            if (name != "decision") return false;
            const std::string d = where + "'s decision";
            // With 3 workshops the target may be 0 to 2. With none the upper bound is -1, so any
            // decision is refused and the lookup below stays within the list.
            const auto target = number(v, "target", d, 0, double(workshops) - 1);
            const Value& isNeed = member(v, "isNeed", d);
            if (!isNeed.is_boolean()) refuse(d + ".isNeed is not a flag");
            auto made = makeDecision(text(member(v, "objective", d), d + ".objective"), isNeed.get<bool>(),
                                     j.workshops[static_cast<std::size_t>(target)], number(v, "threshold", d, 0, 1));
            if (!made) refuse(d + " names no need or desire");
            n->decision = std::move(made);
            j.decisionTargets[i] = static_cast<int>(target);
            return true;
        };
        fill(*n, NPCEntity::fieldTable(), ns[i], j.npcFurther[i], where, decision);
        // The range 0 to 1 is tested on the filled record instead of the document, so it covers
        // the values the record really holds, saved or not.
        checkStat(n->health, where + "'s health");
        checkStat(n->satisfaction, where + "'s satisfaction");
        checkStat(n->age, where + "'s age");
        for (std::size_t k = 0; k < 4; ++k) {
            checkStat(n->needs[k], where + "'s need " + std::string(Needs::names()[k]));
            checkStat(n->desires[k], where + "'s desire " + std::string(Desires::names()[k]));
        }
        j.npcs.push_back(std::move(n));
    }

    j.tickPhaseMs = number(doc, "tickPhaseMs", "the journey", 0, 1000);
    const Value& order = list(doc, "tickOrder", citizens);
    std::vector<bool> seen(citizens, false);
    j.tickOrder.reserve(citizens);
    for (const Value& v : order) {
        // The type test must come first, since the later ones read the value as unsigned. With the
        // length already equal to the number of citizens, refusing repeats leaves only full
        // orders: for 3 citizens 2, 0, 1 passes, while 2, 2, 1 stops at the second 2.
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() >= citizens || seen[v.get<std::size_t>()])
            refuse("the tick order is not an order of the citizens");
        seen[v.get<std::size_t>()] = true;
        j.tickOrder.push_back(v.get<std::size_t>());
    }
    return j;
}

} // namespace

std::string journeyDocument(const JourneyData& j) {
    Value doc = Value::object();
    doc["game"] = "Vellorian";
    doc["campaign"] = "original";
    doc["clock"] = clockValue(j.clock);
    doc["speed"] = j.speed;
    doc["regionId"] = j.regionId;
    doc["camera"] = j.camera ? Value{{"position", j.camera->position}, {"target", j.camera->target}, {"zoom", j.camera->zoom}}
                             : Value();
    doc["random"] = j.randomState;
    doc["counts"] = Value{{"citizens", j.npcs.size()}, {"sites", j.sites.size()}, {"workshops", j.workshops.size()}};
    Value ws = Value::array();
    // The further-field lists may be shorter than the records; a missing slot gives null, and
    // recordFields then writes only what the record itself holds.
    auto further = [](const std::vector<Fields>& all, std::size_t i) { return i < all.size() ? &all[i] : nullptr; };
    for (std::size_t i = 0; i < j.workshops.size(); ++i)
        ws.push_back(recordFields(*j.workshops[i], WorkshopEntity::fieldTable(), further(j.workshopFurther, i)));
    doc["workshops"] = std::move(ws);
    Value ss = Value::array();
    for (std::size_t i = 0; i < j.sites.size(); ++i) {
        const Fields* f = further(j.siteFurther, i);
        if (const auto* r = entityAs<ResourceEntity>(j.sites[i].get()))
            ss.push_back(Value{{"kind", "resource"}, {"fields", recordFields(*r, ResourceEntity::fieldTable(), f)}});
        else if (const auto* d = entityAs<DwellingEntity>(j.sites[i].get()))
            ss.push_back(Value{{"kind", "dwelling"}, {"fields", recordFields(*d, DwellingEntity::fieldTable(), f)}});
    }
    // Sites that are neither resource nor dwelling were passed over above, so the count is taken
    // again from the list really written; decoding refuses a list that differs from its count.
    doc["counts"]["sites"] = ss.size();
    doc["sites"] = std::move(ss);
    Value ns = Value::array();
    for (std::size_t i = 0; i < j.npcs.size(); ++i)
        ns.push_back(recordFields(*j.npcs[i], NPCEntity::fieldTable(), further(j.npcFurther, i),
                                  i < j.decisionTargets.size() ? j.decisionTargets[i] : -1));
    doc["citizens"] = std::move(ns);
    doc["tickOrder"] = j.tickOrder;
    doc["tickPhaseMs"] = j.tickPhaseMs;
    std::string out;
    Value::to_cbor(doc, out);
    return out;
}

std::string journeyFileAround(std::string_view document, std::uint32_t formatVersion, int quality) {
    // The buffer has Brotli's worst-case size. bodySize goes in as that capacity and comes back as
    // the number of bytes written, to which the buffer is then cut.
    std::string body(BrotliEncoderMaxCompressedSize(document.size()), '\0');
    std::size_t bodySize = body.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, document.size(),
                               reinterpret_cast<const std::uint8_t*>(document.data()), &bodySize,
                               reinterpret_cast<std::uint8_t*>(body.data())))
        throw std::runtime_error("Brotli could not compress the journey");
    body.resize(bodySize);
    std::string out(kMagic.data(), kMagic.size());
    // Order and widths must match the offsets decodeJourney reads: version at 8, body size at 16,
    // document size at 24.
    putLe(out, formatVersion, 4);
    putLe(out, 0, 4);  // flags, none yet
    putLe(out, body.size(), 8);
    putLe(out, document.size(), 8);
    // At this point out holds exactly the first 32 header bytes. Appending anything earlier or
    // later than this would change what is hashed, and the reader would arrive at another sum.
    const auto sum = checksum(out, body);
    out.append(reinterpret_cast<const char*>(sum.data()), sum.size());
    out += body;
    return out;
}

std::string encodeJourney(const JourneyData& journey, int quality) {
    return journeyFileAround(journeyDocument(journey), JourneyLimits::kFormatVersion, quality);
}

DecodedJourney decodeJourney(std::string_view file) {
    try {
        // This has to come first: the reads at fixed offsets and the subtraction from file.size()
        // below rely on a whole header.
        if (file.size() < JourneyLimits::kHeaderBytes) refuse("the file is truncated (" + std::to_string(file.size()) + " bytes)");
        if (std::memcmp(file.data(), kMagic.data(), kMagic.size()) != 0) refuse("it is not a saved journey of this game");
        if (file.size() > JourneyLimits::kMaxFileBytes) refuse("the file is too large");
        const auto version = static_cast<std::uint32_t>(getLe(file, 8, 4));
        if (version > JourneyLimits::kFormatVersion)
            refuse("it was written by a newer version of the game (format " + std::to_string(version) + ")");
        if (version != JourneyLimits::kFormatVersion) refuse("unknown format " + std::to_string(version));
        const std::uint64_t bodySize = getLe(file, 16, 8);
        const std::uint64_t documentSize = getLe(file, 24, 8);
        // With a 64-byte header, a file of 1064 bytes must announce a body of 1000. An announced
        // 1200 means the end is missing, 900 that something was added.
        if (bodySize != file.size() - JourneyLimits::kHeaderBytes)
            refuse(bodySize > file.size() - JourneyLimits::kHeaderBytes ? "the file is truncated" : "the file has bytes beyond its end");
        // The announced size decides the allocation below, so it is limited before the buffer is
        // made.
        if (documentSize > JourneyLimits::kMaxDocumentBytes) refuse("the document is larger than any journey");
        const std::string_view body = file.substr(JourneyLimits::kHeaderBytes);
        // Compared before Brotli sees the body, so that a damaged file is reported as such and not
        // as some later decoding error.
        const auto sum = checksum(file.substr(0, kChecksumAt), body);
        if (std::memcmp(sum.data(), file.data() + kChecksumAt, sum.size()) != 0) refuse("the checksum does not match (the file is corrupted)");

        std::string document(documentSize, '\0');
        // Goes in as the buffer's capacity and comes out as the number of bytes produced. A stream
        // that unpacks to less than announced still succeeds in Brotli, hence the second
        // comparison; one that needs more room fails there.
        std::size_t decoded = document.size();
        if (BrotliDecoderDecompress(body.size(), reinterpret_cast<const std::uint8_t*>(body.data()), &decoded,
                                    reinterpret_cast<std::uint8_t*>(document.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
            decoded != documentSize)
            refuse("the compressed document is damaged");

        Value doc;
        CheckedSax sax(doc);
        if (!Value::sax_parse(document, &sax, nlohmann::detail::input_format_t::cbor) || !sax.error().empty())
            refuse("the document is damaged: " + (sax.error().empty() ? std::string("unreadable CBOR") : sax.error()));
        return {fromDocument(doc), {}};
    } catch (const Refused& e) {
        // Refused is itself a std::exception, so its handler must stand before the general one, or
        // its reason would gain the prefix meant for library errors.
        return {std::nullopt, e.what()};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("the document is damaged: ") + e.what()};
    }
}

} // namespace game
