#include "bench/name_generator.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

namespace idn {

namespace {

using Words = std::string_view[];

// Real words and syllables rather than random code points: a codec's speed depends on how far
// apart a label's characters lie and how often they repeat, and random code points get both wrong.
constexpr Words ASCII_WORDS = {
    "shop",  "net",   "web",    "cloud",  "data",  "tech",   "mail",  "home",   "best",
    "city",  "bike",  "food",   "blue",   "star",  "sun",    "moon",  "green",  "box",
    "hub",   "lab",   "go",     "my",     "the",   "pro",    "link",  "soft",   "art",
    "photo", "music", "news",   "travel", "store", "design", "game",  "host",   "pay",
    "info",  "media", "market", "smart",  "fast",  "app",    "north", "river",  "stone",
    "wood",  "gold",  "light",  "house",  "cafe",  "pizza",  "law",   "health", "school",
    "auto",  "bank",  "print",  "video",  "radio", "dog",    "cat",   "fish",   "garden"};
constexpr Words ASCII_EXTRA_LABELS = {"www", "mail", "shop", "blog", "m", "api", "cdn", "app"};

// Syllables by language, so a word mixes the letters of one language only.
constexpr Words GERMAN_SYLLABLES = {
    "mün",  "chen", "bü",   "cher", "stra", "ße",  "grö", "kö",   "nig", "bä",  "cker", "schön",
    "haus", "wald", "berg", "feld", "dorf", "brü", "cke", "hö",   "fe",  "tür", "lä",   "den",
    "gär",  "ten",  "fü",   "ße",   "kü",   "che", "zü",  "rich", "ö",   "ko",  "ä",    "rzte"};
constexpr Words FRENCH_SYLLABLES = {"ca",  "fé",  "é",   "co",  "le",  "chè", "vre", "fran", "çais",
                                    "gar", "çon", "crè", "me",  "bou", "lan", "ge",  "rie",  "hô",
                                    "tel", "pâ",  "tis", "se",  "ma",  "ï",   "no",  "ël",   "té",
                                    "fo",  "rêt", "mon", "tré", "al",  "dé",  "jà"};
constexpr Words VIETNAMESE_SYLLABLES = {
    "việt", "nam", "hà",   "nội",  "sài",   "gòn", "phở",   "bánh",  "mì",    "cà",
    "phê",  "đà",  "nẵng", "huế",  "thành", "phố", "người", "tiếng", "đường", "khách",
    "sạn",  "nhà", "hàng", "quán", "ăn",    "chợ", "điện",  "thoại", "mới"};
constexpr Words IBERIAN_SYLLABLES = {"es",  "pa",  "ña",   "mon", "ta",  "ni",  "ño", "co",  "ra",
                                     "zón", "ca",  "mión", "sa",  "lón", "jo",  "sé", "ár",  "bol",
                                     "são", "pau", "lo",   "ção", "in",  "for", "ma", "açú", "car"};
constexpr Words CENTRAL_AND_NORTHERN_SYLLABLES = {
    "łódź", "kra", "ków", "gdańsk", "wro",   "cław", "za", "żó",    "gę",   "ślą",
    "pra",  "ha",  "ří",  "če",     "ško",   "tě",   "ně", "plzeň", "kůň",  "iş",
    "ba",   "ğı",  "şe",  "hir",    "gü",    "zel",  "çi", "çek",   "ıs",   "tan",
    "bul",  "kø",  "ben", "havn",   "bjørn", "ål",   "sø", "gård",  "smör", "gås"};
constexpr std::span<const std::string_view> LATIN_SYLLABLES[] = {
    GERMAN_SYLLABLES, FRENCH_SYLLABLES, VIETNAMESE_SYLLABLES, IBERIAN_SYLLABLES,
    CENTRAL_AND_NORTHERN_SYLLABLES};

constexpr Words CHINESE_WORDS = {
    "北京", "上海", "网络", "公司", "科技", "大学", "银行",   "电子", "商务", "信息", "服务",
    "在线", "购物", "旅游", "美食", "新闻", "教育", "游戏",   "音乐", "视频", "汽车", "房产",
    "金融", "保险", "健康", "生活", "时尚", "文化", "体育",   "娱乐", "书店", "手机", "电脑",
    "软件", "设计", "广告", "咨询", "物流", "贸易", "中国",   "天津", "深圳", "广州", "杭州",
    "成都", "武汉", "西安", "南京", "重庆", "茶叶", "花园",   "家居", "服装", "酒店", "餐饮",
    "例子", "测试", "百货", "商城", "中心", "集团", "工作室", "人民", "医院", "学校", "图书馆",
    "台灣", "香港", "學校", "電腦", "網路", "資訊", "醫院",   "長城", "龍",   "鳳凰", "小米",
    "阿里", "淘宝", "快递", "火锅", "熊猫"};

constexpr Words JAPANESE_WORDS = {
    "東京",     "大阪",     "京都",     "横浜",     "名古屋",   "札幌",     "福岡",       "神戸",
    "日本",     "会社",     "銀行",     "大学",     "病院",     "新聞",     "旅行",       "料理",
    "写真",     "音楽",     "電話",     "天気",     "花火",     "桜",       "山田",       "田中",
    "鈴木",     "佐藤",     "ショップ", "ホテル",   "カメラ",   "ゲーム",   "ニュース",   "ネット",
    "サービス", "デザイン", "クラウド", "ラーメン", "コーヒー", "アニメ",   "レストラン", "テレビ",
    "パソコン", "スマホ",   "さくら",   "みんな",   "おいしい", "たのしい", "ことば",     "すし",
    "てんぷら", "おちゃ",   "やまと",   "の",       "と",       "ちゃん",   "屋",         "店",
    "不動産",   "温泉",     "着物",     "漫画"};

constexpr Words KOREAN_WORDS = {
    "한국",   "서울", "부산", "대학교", "인터넷", "사랑", "회사", "은행",  "병원",
    "커피",   "음식", "게임", "뉴스",   "여행",   "쇼핑", "카페", "나라",  "마을",
    "도시",   "우리", "집",   "가족",   "친구",   "세계", "정보", "기술",  "문화",
    "스포츠", "제주", "인천", "대구",   "광주",   "학원", "치킨", "맛집",  "꽃집",
    "부동산", "병원", "약국", "자동차", "사진",   "음악", "영화", "노래방"};

constexpr Words CYRILLIC_WORDS = {
    "москва",   "пример", "испытание", "магазин",  "новости",   "книги",  "погода",
    "работа",   "такси",  "банк",      "город",    "дом",       "кафе",   "ресторан",
    "музыка",   "кино",   "игры",      "авто",     "сайт",      "почта",  "россия",
    "україна",  "київ",   "львів",     "софия",    "београд",   "школа",  "университет",
    "здоровье", "спорт",  "мир",       "сибирь",   "петербург", "онлайн", "строй",
    "торг",     "сервис", "цветы",     "доставка", "юрист",     "пицца",  "мебель",
    "окна",     "ремонт", "детский",   "сад",      "білорусь"};

constexpr Words GREEK_WORDS = {"ελλάδα",     "αθήνα",      "θεσσαλονίκη", "παράδειγμα", "δοκιμή",
                               "εστιατόριο", "ξενοδοχείο", "καφέ",        "νέα",        "βιβλία",
                               "ταξίδια",    "κρήτη",      "ρόδος",       "μύκονος",    "σπίτι",
                               "θάλασσα",    "ήλιος",      "αγορά",       "υγεία",      "τράπεζα",
                               "ελιά",       "κήπος",      "φως",         "μουσική"};

constexpr Words ARABIC_WORDS = {
    "مثال",   "إختبار", "السعودية", "مصر", "القاهرة", "دبي",   "الرياض",   "عمان",   "بيروت",
    "موقع",   "شركة",   "أخبار",    "سوق", "مطعم",    "فندق",  "جامعة",    "بنك",    "كتب",
    "سيارات", "عقارات", "سفر",      "صحة", "رياضة",   "تعليم", "الإمارات", "المغرب", "الجزائر",
    "تونس",   "قطر",    "الكويت",   "نور", "سلام",    "بيت",   "عربي",     "ايران",  "پارس"};

constexpr Words HEBREW_WORDS = {"ישראל",  "דוגמה", "בדיקה", "ירושלים", "תלאביב", "חיפה",
                                "חדשות",  "ספרים", "מסעדה", "מלון",    "בנק",    "שלום",
                                "בית",    "קפה",   "חנות",  "ספורט",   "בריאות", "טיולים",
                                "מוזיקה", "עברית", "נדלן",  "משפחה"};

constexpr Words THAI_WORDS = {"ไทย",      "ตัวอย่าง", "ทดสอบ", "กรุงเทพ", "เชียงใหม่", "ภูเก็ต",
                              "ร้านอาหาร", "โรงแรม", "ข่าว",   "หนังสือ",  "ท่องเที่ยว", "ธนาคาร",
                              "กาแฟ",     "สุขภาพ",  "กีฬา",   "เพลง",   "บ้าน",     "รถยนต์",
                              "ขายดี",     "ออนไลน์", "คนไทย", "สวัสดี",   "ตลาด",    "ประกัน"};

constexpr Words DEVANAGARI_WORDS = {
    "भारत",  "उदाहरण", "परीक्षा", "दिल्ली", "मुंबई",     "समाचार", "किताब", "होटल",  "बैंक",    "खाना",
    "यात्रा", "स्वास्थ्य", "खेल",     "संगीत",  "सरकार",   "हिन्दी",  "नमस्ते",  "बाज़ार", "शिक्षा", "नेपाल",
    "पुणे",    "घर",     "दुकान",   "सेवा",   "जानकारी", "मराठी",  "कपड़े",   "गाड़ी"};

constexpr Words EMOJI = {"😀", "😂", "❤", "🍕",    "🍺", "🐱", "🐶",    "🌍", "🚀", "🎉",    "💩",
                         "👍", "🔥", "☕", "🎵",    "📷", "🏠", "✈",    "🌸", "🍣", "🦄", "🌈",
                         "⚽", "💻", "📱", "🛒", "🍔", "🎸", "🌮", "🐼", "⭐", "💡"};

// Common characters to stand beside a rare one, as in the names of shops and places.
constexpr Words EXTENSION_B_COMPANIONS = {"野家", "定食", "屋", "山", "田", "川", "村",
                                          "堂",   "記",   "楼", "茶", "店", "氏", "家"};

constexpr Words ASCII_TLDS = {"com",  "com", "com", "net", "org", "de", "uk", "io",
                              "info", "co",  "app", "dev", "fr",  "nl", "eu", "us"};

struct TopLevels {
  std::string_view ascii[6];
  std::string_view idn[4];
};

constexpr std::string_view EMPTY;

// splitmix64: tiny, and unlike the standard distributions it gives the same sequence everywhere.
std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

NameGenerator::NameGenerator(std::uint64_t seed) : state(seed) {}

std::uint64_t NameGenerator::next() { return splitMix(state); }

std::uint32_t NameGenerator::below(std::uint32_t bound) {
  return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
}

bool NameGenerator::chance(std::uint32_t percent) { return below(100) < percent; }

NameGenerator::Script NameGenerator::pickScript(bool idnOnly) {
  // Percent of names in each script; roughly what a registry's mixed list looks like.
  struct Share {
    Script script;
    std::uint32_t percent;
  };
  static constexpr Share SHARES[] = {
      {Script::Ascii, 30},    {Script::Latin, 16},   {Script::Chinese, 12},   {Script::Japanese, 7},
      {Script::Korean, 5},    {Script::Cyrillic, 9}, {Script::Greek, 3},      {Script::Arabic, 4},
      {Script::Hebrew, 2},    {Script::Thai, 3},     {Script::Devanagari, 4}, {Script::Emoji, 3},
      {Script::ExtensionB, 2}};
  const std::uint32_t skip = idnOnly ? SHARES[0].percent : 0;
  std::uint32_t roll = skip + below(100 - skip);
  for (const Share& share : SHARES) {
    if (roll < share.percent) return share.script;
    roll -= share.percent;
  }
  return Script::Ascii;
}

std::string NameGenerator::asciiWord() {
  std::string word(pick(ASCII_WORDS));
  if (chance(70)) {
    if (chance(15)) word += '-';
    word += pick(ASCII_WORDS);
  }
  if (chance(20)) word += pick(ASCII_WORDS);
  if (chance(15)) word += std::to_string(below(1000));
  return word;
}

std::string NameGenerator::latinWord() {
  const auto& syllables = LATIN_SYLLABLES[latinLanguage];
  std::string word;
  const std::uint32_t count = 2 + below(3);
  for (std::uint32_t i = 0; i < count; ++i) word += pick(syllables);
  // Keep the label worth encoding: a syllable mix that came out plain ASCII gets one more.
  while (isAscii(word)) word += pick(syllables);
  if (chance(20)) {
    if (chance(30)) word += '-';
    word += pick(ASCII_WORDS);
  }
  return word;
}

std::string NameGenerator::chineseWord() {
  std::string word(pick(CHINESE_WORDS));
  const std::uint32_t more = below(3);
  for (std::uint32_t i = 0; i < more; ++i) word += pick(CHINESE_WORDS);
  return word;
}

std::string NameGenerator::japaneseWord() {
  std::string word(pick(JAPANESE_WORDS));
  const std::uint32_t more = 1 + below(2);
  for (std::uint32_t i = 0; i < more; ++i) word += pick(JAPANESE_WORDS);
  return word;
}

std::string NameGenerator::koreanWord() {
  std::string word(pick(KOREAN_WORDS));
  const std::uint32_t more = below(3);
  for (std::uint32_t i = 0; i < more; ++i) word += pick(KOREAN_WORDS);
  return word;
}

std::string NameGenerator::cyrillicWord() {
  std::string word(pick(CYRILLIC_WORDS));
  if (chance(35)) {
    if (chance(30)) word += '-';
    word += pick(CYRILLIC_WORDS);
  }
  return word;
}

std::string NameGenerator::greekWord() {
  std::string word(pick(GREEK_WORDS));
  if (chance(30)) word += pick(GREEK_WORDS);
  return word;
}

std::string NameGenerator::arabicWord() {
  std::string word(pick(ARABIC_WORDS));
  if (chance(40)) word += pick(ARABIC_WORDS);
  if (chance(10)) word += std::to_string(below(1000));
  return word;
}

std::string NameGenerator::hebrewWord() {
  std::string word(pick(HEBREW_WORDS));
  if (chance(40)) word += pick(HEBREW_WORDS);
  return word;
}

std::string NameGenerator::thaiWord() {
  std::string word(pick(THAI_WORDS));
  if (chance(35)) word += pick(THAI_WORDS);
  return word;
}

std::string NameGenerator::devanagariWord() {
  std::string word(pick(DEVANAGARI_WORDS));
  if (chance(35)) word += pick(DEVANAGARI_WORDS);
  return word;
}

std::string NameGenerator::emojiWord() {
  std::string word;
  if (chance(30)) word += pick(ASCII_WORDS);
  const std::uint32_t count = 1 + below(3);
  for (std::uint32_t i = 0; i < count; ++i) word += pick(EMOJI);
  if (chance(25)) word += pick(ASCII_WORDS);
  return word;
}

std::string NameGenerator::extensionBWord() {
  std::string word;
  // Every code point from U+20000 to U+2A6DD is an assigned ideograph.
  const auto rare = [this] { return static_cast<char32_t>(0x20000 + below(0xA6DE)); };
  AppendUtf8(rare(), word);
  if (chance(30)) AppendUtf8(rare(), word);
  word += pick(EXTENSION_B_COMPANIONS);
  if (chance(40)) word += pick(CHINESE_WORDS);
  return word;
}

std::string NameGenerator::label(Script script) {
  switch (script) {
    case Script::Ascii:
      return asciiWord();
    case Script::Latin:
      return latinWord();
    case Script::Chinese:
      return chineseWord();
    case Script::Japanese:
      return japaneseWord();
    case Script::Korean:
      return koreanWord();
    case Script::Cyrillic:
      return cyrillicWord();
    case Script::Greek:
      return greekWord();
    case Script::Arabic:
      return arabicWord();
    case Script::Hebrew:
      return hebrewWord();
    case Script::Thai:
      return thaiWord();
    case Script::Devanagari:
      return devanagariWord();
    case Script::Emoji:
      return emojiWord();
    case Script::ExtensionB:
      return extensionBWord();
  }
  return asciiWord();
}

std::string NameGenerator::topLevel(Script script) {
  // In the order of LATIN_SYLLABLES.
  static constexpr TopLevels LATIN[] = {{{"de", "de", "at", "ch", "com", "eu"}, {}},
                                        {{"fr", "fr", "be", "ca", "com", "eu"}, {}},
                                        {{"vn", "vn", "com.vn", "com", "net", "vn"}, {}},
                                        {{"es", "pt", "com.br", "mx", "com", "br"}, {}},
                                        {{"pl", "cz", "com.tr", "dk", "no", "se"}, {}}};
  static constexpr TopLevels CHINESE = {{"cn", "com", "cn", "hk", "tw", "net"},
                                        {"中国", "中國", "公司", "网络"}};
  static constexpr TopLevels JAPANESE = {{"jp", "jp", "com", "jp", "net", "co"},
                                         {"みんな", "コム", "日本", "jp"}};
  static constexpr TopLevels KOREAN = {{"kr", "kr", "com", "co", "kr", "net"},
                                       {"한국", "한국", "kr", "kr"}};
  static constexpr TopLevels CYRILLIC = {{"ru", "ru", "com", "bg", "ua", "su"},
                                         {"рф", "рф", "укр", "срб"}};
  static constexpr TopLevels GREEK = {{"gr", "gr", "com", "eu", "gr", "cy"},
                                      {"ελ", "ελ", "ευ", "gr"}};
  static constexpr TopLevels ARABIC = {{"sa", "eg", "ae", "com", "ma", "qa"},
                                       {"السعودية", "مصر", "امارات", "موقع"}};
  static constexpr TopLevels HEBREW = {{"il", "co", "il", "com", "il", "org"},
                                       {"ישראל", "ישראל", "il", "il"}};
  static constexpr TopLevels THAI = {{"th", "th", "com", "co", "th", "net"},
                                     {"ไทย", "ไทย", "th", "th"}};
  static constexpr TopLevels DEVANAGARI = {{"in", "in", "com", "np", "in", "net"},
                                           {"भारत", "भारतम्", "संगठन", "in"}};
  static constexpr TopLevels EMOJI_TLDS = {{"ws", "to", "fm", "com", "ws", "la"}, {}};

  const TopLevels* levels = nullptr;
  switch (script) {
    case Script::Ascii:
      return std::string(pick(ASCII_TLDS));
    case Script::Latin:
      levels = &LATIN[latinLanguage];
      break;
    case Script::Chinese:
    case Script::ExtensionB:
      levels = &CHINESE;
      break;
    case Script::Japanese:
      levels = &JAPANESE;
      break;
    case Script::Korean:
      levels = &KOREAN;
      break;
    case Script::Cyrillic:
      levels = &CYRILLIC;
      break;
    case Script::Greek:
      levels = &GREEK;
      break;
    case Script::Arabic:
      levels = &ARABIC;
      break;
    case Script::Hebrew:
      levels = &HEBREW;
      break;
    case Script::Thai:
      levels = &THAI;
      break;
    case Script::Devanagari:
      levels = &DEVANAGARI;
      break;
    case Script::Emoji:
      levels = &EMOJI_TLDS;
      break;
  }
  if (levels->idn[0] != EMPTY && chance(35)) return std::string(pick(levels->idn));
  return std::string(pick(levels->ascii));
}

void NameGenerator::pickLatinLanguage() {
  latinLanguage = below(static_cast<std::uint32_t>(std::size(LATIN_SYLLABLES)));
}

std::string NameGenerator::nextName() {
  const Script script = pickScript(false);
  pickLatinLanguage();
  const std::uint32_t roll = below(100);
  const std::uint32_t labels = roll < 50 ? 1 : roll < 88 ? 2 : 3;
  std::string name;
  for (std::uint32_t i = 0; i < labels; ++i) {
    // "www." and the like stay ASCII whatever the name's script.
    if (i == 0 && labels > 1 && chance(40)) {
      name += pick(ASCII_EXTRA_LABELS);
    } else {
      name += label(script);
    }
    name += '.';
  }
  name += topLevel(script);
  return name;
}

std::string NameGenerator::nextIdnLabel() {
  const Script script = pickScript(true);
  pickLatinLanguage();
  return label(script);
}

std::vector<std::string> GenerateNames(std::size_t count, std::uint64_t seed) {
  NameGenerator generator(seed);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back(generator.nextName());
  return names;
}

std::string JoinLines(const std::vector<std::string>& names) {
  std::size_t size = 0;
  for (const std::string& name : names) size += name.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& name : names) {
    text += name;
    text += '\n';
  }
  return text;
}

std::string MakeHostileLine(HostileLine kind, std::size_t bytes) {
  std::string line;
  line.reserve(bytes + 8);
  switch (kind) {
    case HostileLine::Descending: {
      // Four bytes each; U+10000 upwards holds enough distinct code points for any size here.
      char32_t point = 0x10000 + static_cast<char32_t>(bytes / 4);
      while (line.size() < bytes && point > 0x10000) AppendUtf8(--point, line);
      break;
    }
    case HostileLine::Ideographs: {
      std::uint64_t state = NameGenerator::DEFAULT_SEED;
      while (line.size() < bytes) {
        AppendUtf8(0x4E00 + static_cast<char32_t>((splitMix(state) >> 32) % 0x5200), line);
      }
      break;
    }
    case HostileLine::ShortLabels:
      line = "ü";
      while (line.size() + 3 <= bytes) line += ".ü";
      break;
    case HostileLine::ShortAceLabels:
      line = "xn--tda";
      while (line.size() + 8 <= bytes) line += ".xn--tda";
      break;
    case HostileLine::DigitsA:
    case HostileLine::Digits9:
      line = "xn--";
      line.append(bytes > 4 ? bytes - 4 : 0, kind == HostileLine::DigitsA ? 'a' : '9');
      break;
  }
  return line;
}

bool HostileLineNamed(const std::string& name, HostileLine& kind) {
  static const std::pair<std::string_view, HostileLine> NAMES[] = {
      {"descending", HostileLine::Descending},    {"ideographs", HostileLine::Ideographs},
      {"short-labels", HostileLine::ShortLabels}, {"short-ace-labels", HostileLine::ShortAceLabels},
      {"digits-a", HostileLine::DigitsA},         {"digits-9", HostileLine::Digits9}};
  for (const auto& [known, value] : NAMES) {
    if (name == known) {
      kind = value;
      return true;
    }
  }
  return false;
}

void AppendUtf8(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace idn
