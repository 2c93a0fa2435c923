#include "generic/nlp/detect.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace generic::nlp {
namespace {

struct Case {
  std::string_view text;
  std::optional<Language> language;
};

TEST(DetectLanguage, ClassifiedSentences) {
  ASSERT_TRUE(language_fingerprints_loaded()) << "libexttextcat-data is not installed";
  const Case cases[] = {
      {"Thank you for your message. I will send you the signed contract and the invoice by the end of the week.",
       Language::English},
      {"Vielen Dank für Ihre Nachricht. Ich schicke Ihnen den unterschriebenen Vertrag und die Rechnung bis Ende der "
       "Woche.",
       Language::German},
      {"Merci pour votre message. Je vous enverrai le contrat signé et la facture avant la fin de la semaine.",
       Language::French},
      {"Gracias por su mensaje. Le enviaré el contrato firmado y la factura antes del final de la semana.",
       Language::Spanish},
      {"Спасибо за ваше сообщение. Я отправлю вам подписанный договор и счёт до конца недели.", Language::Russian},
      {"Дякую за ваше повідомлення. Я надішлю вам підписаний договір і рахунок до кінця тижня.", Language::Ukrainian},
      {"شكرا لرسالتك. سأرسل لك العقد الموقع والفاتورة قبل نهاية الأسبوع.", Language::Arabic},
      {"با تشکر از پیام شما. قرارداد امضا شده و فاکتور را تا پایان هفته برای شما ارسال می کنم.", Language::Persian},
      {"आपके संदेश के लिए धन्यवाद। मैं सप्ताह के अंत तक आपको हस्ताक्षरित अनुबंध और चालान भेज दूंगा।", Language::Hindi},
      {"תודה על ההודעה שלך. אשלח לך את החוזה החתום ואת החשבונית עד סוף השבוע.", Language::Hebrew},
      // exttextcat's best is Low German; German is the first of ours among its candidates.
      {"Alle Menschen sind frei und gleich an Würde und Rechten geboren. Sie sind mit Vernunft und Gewissen begabt.",
       Language::German},
      // Candidates that are none of ours, or no candidate at all.
      {"Alle Menschen sind frei und gleich an Würde und Rechten geboren", std::nullopt},
      {"Good morning, how are you?", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_language(c.text), c.language) << c.text;
}

TEST(DetectLanguage, ScriptOfOneLanguage) {
  const Case cases[] = {
      {"すべての人間は、生まれながらにして自由であり", Language::Japanese},
      {"人人生而自由，在尊严和权利上一律平等", Language::Mandarin},
      {"모든 인간은 태어날 때부터 자유로우며", Language::Korean},
      {"Όλοι οι άνθρωποι γεννιούνται ελεύθεροι", Language::Greek},
      {"ყველა ადამიანი იბადება თავისუფალი", Language::Georgian},
      {"Բոլոր մարդիկ ծնվում են ազատ", Language::Armenian},
      {"มนุษย์ทั้งหลายเกิดมามีอิสระ", Language::Thai},
      {"எல்லா மனிதர்களும்", Language::Tamil},
      // The script of most letters decides: a Latin word in Greek text.
      {"Όλοι οι άνθρωποι OK", Language::Greek},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_language(c.text), c.language) << c.text;
}

TEST(DetectLanguage, NoLetters) {
  for (std::string_view text : {"", "12345 !!! ???", "\xFF\xFE", "\U0001F600\U0001F600"})
    EXPECT_EQ(detect_language(text), std::nullopt) << text;
}

TEST(DetectLanguage, LongTextIsCutAtACharacter) {
  // 2048 characters of Russian decide; the English tail is never read.
  std::string text;
  while (text.size() < 2 * 2048) text += "Спасибо за ваше сообщение, я отправлю вам договор. ";
  for (int i = 0; i < 200; ++i) text += "Thank you for your message, I will send the contract. ";
  EXPECT_EQ(detect_language(text), Language::Russian);
}

TEST(DetectLanguage, MissingFingerprintsGiveNoClassification) {
  const LanguageDetector detector("/nonexistent/libexttextcat");
  EXPECT_FALSE(detector.loaded());
  EXPECT_EQ(detector.detect("Thank you for your message. I will send you the signed contract by Friday."),
            std::nullopt);
  EXPECT_EQ(detector.detect("모든 인간은 태어날 때부터 자유로우며"), Language::Korean);
}

TEST(DetectLanguage, SeveralThreadsShareTheDetector) {
  const Case cases[] = {
      {"Thank you for your message. I will send you the signed contract and the invoice by the end of the week.",
       Language::English},
      {"Спасибо за ваше сообщение. Я отправлю вам подписанный договор и счёт до конца недели.", Language::Russian},
  };
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const Case& c = cases[(t + static_cast<std::size_t>(i)) % 2];
        if (detect_language(c.text) != c.language) ++wrong[t];
      }
    });
  for (auto& thread : threads) thread.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

}  // namespace
}  // namespace generic::nlp
