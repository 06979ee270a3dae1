/*
 * Fills a fixed set of scene-placed buttons from a content description and shows them as a
 * question. Both ShowAs functions end a hide that is still running, apply the content and then
 * show; a click goes through OnClickButton, which starts the hide before it runs the caller's
 * callback. The back key and a scene load close the dialog without running a callback.
 */
#include "shell/dialog/pop_up_panel.hpp"

#include <stdexcept>

namespace quindrel {

void PopUpPanel::MViewModel(const ViewModel& value) {
    if (_buttons.size() < value.Buttons.size()) throw std::runtime_error("Too Many Buttons");
    _titleTxt->setText(value.Title);
    _messageTxt->setText(value.Message);
    engine::Ref<PopUpPanel> self = refAs(this);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        engine::Button& button = *_buttons[i];
        button.gameObject().setActive(i < value.Buttons.size());
        if (i >= value.Buttons.size()) continue;
        // The buttons are reused for each question; without this, callbacks of earlier questions
        // would run along with the new one.
        button.onClick().removeAllListeners();
        std::function<void()> callback = value.Buttons[i].Callback;
        button.onClick().addListener([self, callback] { self->OnClickButton(callback); });
        if (auto label = button.gameObject().getComponentInChildren<engine::Text>(true))
            label->setText(value.Buttons[i].Title);
    }
    _mViewModel = value;
}

void PopUpPanel::OnClickButton(const std::function<void()>& action) {
    // A dialog on its way out has been answered: a second tap in its hide animation ("No",
    // then "Yes"; "Yes" twice) must not answer again.
    if (CurrentShowState() == ShowState::HideAnimation || CurrentShowState() == ShowState::Hide)
        return;
    // The hide comes first so that an action may ask the next question: finishLeaving then ends
    // this hide. The other way round, Show would find the dialog still active and throw.
    Hide(true, {});
    if (action) action();
}

void PopUpPanel::onTick() {
    // The key that brought the dialog up in this frame (the menu's exit question) is not one
    // that closes it.
    if (engine().input().backKeyDown() && engine().frameCount() != shownInFrame_) Hide(true, {});
}

void PopUpPanel::onSceneLoaded(int) {
    if (Showing()) Hide(false, {});
}

void PopUpPanel::finishLeaving() {
    // Ended without animation, since Show throws while the dialog's object is active.
    if (CurrentShowState() == ShowState::HideAnimation) Hide(false, {});
}

void PopUpPanel::ShowAsConfirmation(const std::string& title, const std::string& message,
                                    std::function<void(bool)> callback) {
    finishLeaving();
    ViewModel content{title,
                      message,
                      {{"No",
                        [callback] {
                            if (callback) callback(false);
                        }},
                       {"Yes", [callback] {
                            if (callback) callback(true);
                        }}}};
    MViewModel(content);
    Show(true, {});
}

void PopUpPanel::ShowAsInfo(const std::string& title, const std::string& message,
                            std::function<void()> onClose) {
    finishLeaving();
    MViewModel({title, message, {{"Ok", [onClose] {
                                      if (onClose) onClose();
                                  }}}});
    Show(true, {});
}

void PopUpPanel::Show(bool animate, std::function<void()> completed) {
    ShowHidable::Show(animate, std::move(completed));
    // onTick compares against this: shown in frame 40, the dialog ignores a back key in 40 and
    // obeys one in 41.
    shownInFrame_ = engine().frameCount();
}

void PopUpPanel::Hide(bool animate, std::function<void()> completed) {
    ShowHidable::Hide(animate, std::move(completed));
}

}  // namespace quindrel
