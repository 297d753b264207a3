// An ImGui context without a window: display size set, fonts built.
#pragma once

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

class ImGuiFrames : public ::testing::Test {
protected:
    ImGuiContext* context = nullptr;
    void SetUp() override {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        // One 60 Hz frame; ImGui's NewFrame needs a delta time above zero.
        io.DeltaTime = 1.0f / 60;
        // No ini file, so no window layout is loaded or saved between tests.
        io.IniFilename = nullptr;
        unsigned char* pixels;
        int w, h;
        // The pixels are fetched only so the font atlas gets built, which NewFrame needs; they are
        // not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(context); }
    // The tooltip shown lies whole on the display.
    ::testing::AssertionResult tooltip_whole() {
        // ImGui names its first tooltip window this way; Active is set only if it was drawn in the
        // latest frame.
        ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        if (!tip || !tip->Active) return ::testing::AssertionFailure() << "no tooltip shown";
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const ImVec2 min = tip->Pos, max(tip->Pos.x + tip->Size.x, tip->Pos.y + tip->Size.y);
        if (min.x >= 0 && min.y >= 0 && max.x <= display.x && max.y <= display.y) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tooltip " << min.x << "," << min.y << " - " << max.x << "," << max.y
                                             << " on a display of " << display.x << " x " << display.y;
    }
    // n frames, each drawing with draw().
    template <typename F> void frames(int n, F draw) {
        for (int i = 0; i < n; ++i) {
            // Each frame runs whole, NewFrame through Render, so tooltip_whole() afterwards sees
            // the last frame's windows.
            ImGui::NewFrame();
            draw();
            ImGui::Render();
        }
    }
};
