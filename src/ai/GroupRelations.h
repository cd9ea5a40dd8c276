#pragma once
// How the groups stand towards each other: every pair of different groups is
// hostile (the default), neutral or allied, the same both ways. The enemy
// draw (ai/EnemyChoice.h) takes only hostile groups; allies pass alerts on to
// each other; a neutral group turns hostile for one NPC once a member of it
// hurts that NPC (a grudge, kept for that NPC's life).
//
// The table is process-wide, like the settings of a run: a level reload keeps
// it, a saved scene carries it. It holds only the pairs that differ from
// hostile, so the default table is empty and the game behaves exactly as it
// does without relations.
//
// Error tier: ids are content (scenario input, saved files): a negative id or
// a pair of one group with itself is refused with false, nothing changes.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Object.h"

class SceneObject;

enum class Relation { Hostile = 0, Neutral = 1, Allied = 2 };

class GroupRelations {
public:
    // "hostile", "neutral", "ally" (also "allied"); nullopt for anything else.
    static std::optional<Relation> Parse(std::string_view text);
    // "hostile", "neutral" or "ally".
    static const char* Name(Relation r);

    // A group with itself is allied; any pair not set is hostile.
    static Relation Get(int a, int b);
    // Sets the pair both ways; false (nothing changes) for a == b or a negative id.
    static bool Set(int a, int b, Relation r);
    // Back to all hostile; grudges are forgotten too.
    static void Clear();
    // The pairs that are not hostile, each once with first < second.
    static std::vector<std::pair<std::pair<int, int>, Relation>> NonHostile();
    // True while every pair is hostile (today's game).
    static bool AllHostile();

    // Whether `npc` (of group `own`) may draw an enemy from `other`: hostile
    // pairs, and neutral ones it holds a grudge against.
    static bool MayTarget(const SceneObject& npc, int own, int other);
    // `victim` was hurt by `attacker`: a neutral attacker's group becomes
    // hostile for the victim. Nothing happens for allies, hostile groups,
    // unregistered objects or an attacker of the victim's own group. True
    // when the grudge is new.
    static bool NoteAttack(SceneObject& victim, SceneObject* attacker);
    static bool HoldsGrudge(const SceneObject& npc, int group);

    // Group names for the relations grid: the first `count` of the names a
    // content file gives, or "Group N". The selector's names come first.
    static void SetGroupNames(std::vector<std::string> names);
    static const std::vector<std::string>& GroupNames();
};
