#pragma once
// A fresh director running an empty scene, with no backend: for logic-only engine tests.
#include <gtest/gtest.h>

#include "eng/Director.h"
#include "eng/Layer.h"

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::destroyInstance();
        dir = eng::Director::getInstance();
        scene = eng::Scene::create();
        dir->runWithScene(scene);
    }
    void TearDown() override {
        scene.reset();
        eng::Director::destroyInstance();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) dir->stepFrame(false);
    }

    eng::Director* dir = nullptr;
    eng::Ptr<eng::Scene> scene;
};
