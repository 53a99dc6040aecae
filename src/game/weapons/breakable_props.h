#pragma once
// Props a blast breaks: each keeps hit points, loses them through "Damage", and on the
// first frame that finds them at or below zero is replaced by its template (a barrel
// also by a blast, so barrels set each other off). Crates and barrels push what stands
// around them as they go.

#include "platform/engine.h"

namespace game {

class breakablelight : public engine::Behaviour {
public:
    float hitpoints = 50.0f;
    engine::TemplateRef brokenobject;

    void Damage(float damage) { hitpoints -= damage; }

protected:
    void OnFrame() override;
};

class crate : public engine::Behaviour {
public:
    float hitpoints = 100.0f;
    engine::TemplateRef spawnobject;
    float radius = 3.0f;
    float power = 100.0f;

    void Damage(float damage) { hitpoints -= damage; }

protected:
    void OnFrame() override;
};

class explosive : public engine::Behaviour {
public:
    float hitpoints = 100.0f;
    engine::TemplateRef spawnobject;
    engine::TemplateRef explosion;
    float radius = 3.0f;
    float power = 100.0f;

    void Damage(float damage) { hitpoints -= damage; }

protected:
    void OnFrame() override;
};

}  // namespace game
