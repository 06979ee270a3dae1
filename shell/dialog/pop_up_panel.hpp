// The app's one modal dialog: a title, a message and as many pre-placed buttons as it asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "shell/panels/show_hidable.hpp"

namespace quindrel {

class PopUpPanel : public ShowHidable {
  public:
    /// Its tick looks at the back key only: it sleeps through frames without input.
    PopUpPanel() { tickOnInputOnly(); }

    static constexpr std::string_view kType = "PopUpPanel";

    /// The dialog's content, copied on assignment.
    struct ViewModel {
        struct Button {
            std::string Title;
            std::function<void()> Callback;  ///< may be empty: the click only hides the dialog
        };
        std::string Title;
        std::string Message;
        std::vector<Button> Buttons;
    };

    ViewModel MViewModel() const { return _mViewModel; }
    /// Applies the content; throws std::runtime_error "Too Many Buttons", changing nothing, when
    /// it has more buttons than the dialog.
    void MViewModel(const ViewModel& value);

    /// "No" (reports false) and "Yes" (reports true).
    void ShowAsConfirmation(const std::string& title, const std::string& message,
                            std::function<void(bool)> callback);
    /// One "Ok".
    void ShowAsInfo(const std::string& title, const std::string& message,
                    std::function<void()> onClose);

    void Show(bool animate, std::function<void()> completed) override;
    void Hide(bool animate, std::function<void()> completed) override;

  protected:
    void onTick() override;
    /// A question asked for the scene that is going away (the back key in the frame a gun was
    /// chosen) closes with it, unanswered, rather than stay over the new scene.
    void onSceneLoaded(int buildIndex) override;

  private:
    friend void registerShell(engine::Registry&);

    void OnClickButton(const std::function<void()>& action);
    /// A question asked while the last one is still leaving ends that hide at once, so that
    /// the new one is shown instead of refused.
    void finishLeaving();

    engine::Ref<engine::Text> _titleTxt;
    engine::Ref<engine::Text> _messageTxt;
    std::vector<engine::Ref<engine::Button>> _buttons;
    ViewModel _mViewModel;
    long long shownInFrame_ = -1;
};

}  // namespace quindrel
