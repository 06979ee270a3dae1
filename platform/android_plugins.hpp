// Operations for the scenes' controls that reach the app's Android plugin with the app's texts.
#pragma once

#include <string>

#include "engine/core/engine.hpp"

namespace quindrel {

class AndroidPlugins : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "AndroidPlugins";

    static engine::Ref<AndroidPlugins> instance;

    virtual void callShareOnTwitter();
    virtual void makeToast(std::string str);
    virtual void alert();
    virtual void openShareIntent();
    virtual void Vibrate();

    /// " Get Quindrel " then the app's store page link and one space.
    std::string shareMessage() const;

  private:
    virtual void callShareOnFacebook();
};

}  // namespace quindrel
