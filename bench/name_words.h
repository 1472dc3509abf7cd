/*
 * Constant tables of UTF-8 text for a seeded generator to draw names from; nothing here runs. The
 * five Latin-script language groups are syllables to be joined, the nine other scripts mostly
 * whole words. A group's endings stand in a list with the same prefix: _TLDS in ASCII and, for
 * those nine scripts, _IDN_TLDS in the script itself. An entry written twice is twice as likely
 * under an even draw. Each array takes its size from its initializer, so no count needs changing
 * with an entry, but adding, removing or reordering entries can change the names a seed gives.
 */
#pragma once
// The words, syllables and top-level labels the name generator builds realistic names from, by
// script and language.
#include <string_view>

namespace idn::name_words {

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
// "mail", "shop" and "app" are in ASCII_WORDS too, so a name that takes labels from both lists can
// hold one twice, as in "shop.shop.de".
constexpr Words ASCII_EXTRA_LABELS = {"www", "mail", "shop", "blog", "m", "api", "cdn", "app"};

// "mün" and "chen" join to "münchen", whose ü costs one Punycode delta: (252 - 128) * 7 + 1 = 869,
// where 7 is the six ASCII letters plus one and 1 is the number of letters before ü. Pairs such as
// "haus" and "wald" stay plain ASCII, so joining syllables does not by itself give a label outside
// ASCII. "ße" brings in the ß that the transitional mapping turns into ss.
constexpr Words GERMAN_SYLLABLES = {
    "mün",  "chen", "bü",   "cher", "stra", "ße",  "grö", "kö",   "nig", "bä",  "cker", "schön",
    "haus", "wald", "berg", "feld", "dorf", "brü", "cke", "hö",   "fe",  "tür", "lä",   "den",
    "gär",  "ten",  "fü",   "ße",   "kü",   "che", "zü",  "rich", "ö",   "ko",  "ä",    "rzte"};
// Some words need three pieces or more, as "école" from "é", "co" and "le".
constexpr Words FRENCH_SYLLABLES = {"ca",  "fé",  "é",   "co",  "le",  "chè", "vre", "fran", "çais",
                                    "gar", "çon", "crè", "me",  "bou", "lan", "ge",  "rie",  "hô",
                                    "tel", "pâ",  "tis", "se",  "ma",  "ï",   "no",  "ël",   "té",
                                    "fo",  "rêt", "mon", "tré", "al",  "dé",  "jà"};
// The marked vowels lie far above ASCII: ệ is U+1EC7, or 7879, so in "việt" its Punycode delta is
// (7879 - 128) * 4 + 2 = 31006, against 869 for the ü of "münchen".
constexpr Words VIETNAMESE_SYLLABLES = {
    "việt", "nam", "hà",   "nội",  "sài",   "gòn", "phở",   "bánh",  "mì",    "cà",
    "phê",  "đà",  "nẵng", "huế",  "thành", "phố", "người", "tiếng", "đường", "khách",
    "sạn",  "nhà", "hàng", "quán", "ăn",    "chợ", "điện",  "thoại", "mới"};
// Spanish and Portuguese share this list, so one word can mix their letters, as "ña" with "ção".
constexpr Words IBERIAN_SYLLABLES = {"es",  "pa",  "ña",   "mon", "ta",  "ni",  "ño", "co",  "ra",
                                     "zón", "ca",  "mión", "sa",  "lón", "jo",  "sé", "ár",  "bol",
                                     "são", "pau", "lo",   "ção", "in",  "for", "ma", "açú", "car"};
// Several languages share the list: "kra" + "ków", "ıs" + "tan" + "bul", "smör" + "gås". The ı of
// "ıs" is the dotless U+0131, not ASCII i; typed as i, the whole of "istanbul" would be plain
// ASCII.
constexpr Words CENTRAL_AND_NORTHERN_SYLLABLES = {
    "łódź", "kra", "ków", "gdańsk", "wro",   "cław", "za", "żó",    "gę",   "ślą",
    "pra",  "ha",  "ří",  "če",     "ško",   "tě",   "ně", "plzeň", "kůň",  "iş",
    "ba",   "ğı",  "şe",  "hir",    "gü",    "zel",  "çi", "çek",   "ıs",   "tan",
    "bul",  "kø",  "ben", "havn",   "bjørn", "ål",   "sø", "gård",  "smör", "gås"};
// Simplified and traditional forms stand side by side, "学校" with "學校" and "电脑" with "電腦". Their
// code points differ, so they make different labels and are not duplicates.
constexpr Words CHINESE_WORDS = {
    "北京", "上海", "网络", "公司", "科技", "大学", "银行",   "电子", "商务", "信息", "服务",
    "在线", "购物", "旅游", "美食", "新闻", "教育", "游戏",   "音乐", "视频", "汽车", "房产",
    "金融", "保险", "健康", "生活", "时尚", "文化", "体育",   "娱乐", "书店", "手机", "电脑",
    "软件", "设计", "广告", "咨询", "物流", "贸易", "中国",   "天津", "深圳", "广州", "杭州",
    "成都", "武汉", "西安", "南京", "重庆", "茶叶", "花园",   "家居", "服装", "酒店", "餐饮",
    "例子", "测试", "百货", "商城", "中心", "集团", "工作室", "人民", "医院", "学校", "图书馆",
    "台灣", "香港", "學校", "電腦", "網路", "資訊", "醫院",   "長城", "龍",   "鳳凰", "小米",
    "阿里", "淘宝", "快递", "火锅", "熊猫"};

// Mixing kana and kanji lets one label span distant blocks: "さくら", "の" and "店" put kana near
// U+3050 beside an ideograph at U+5E97.
constexpr Words JAPANESE_WORDS = {
    "東京",     "大阪",     "京都",     "横浜",     "名古屋",   "札幌",     "福岡",       "神戸",
    "日本",     "会社",     "銀行",     "大学",     "病院",     "新聞",     "旅行",       "料理",
    "写真",     "音楽",     "電話",     "天気",     "花火",     "桜",       "山田",       "田中",
    "鈴木",     "佐藤",     "ショップ", "ホテル",   "カメラ",   "ゲーム",   "ニュース",   "ネット",
    "サービス", "デザイン", "クラウド", "ラーメン", "コーヒー", "アニメ",   "レストラン", "テレビ",
    "パソコン", "スマホ",   "さくら",   "みんな",   "おいしい", "たのしい", "ことば",     "すし",
    "てんぷら", "おちゃ",   "やまと",   "の",       "と",       "ちゃん",   "屋",         "店",
    "不動産",   "温泉",     "着物",     "漫画"};

// "병원" stands twice among the 44 entries, so an even draw gives it 2 times in 44.
constexpr Words KOREAN_WORDS = {
    "한국",   "서울", "부산", "대학교", "인터넷", "사랑", "회사", "은행",  "병원",
    "커피",   "음식", "게임", "뉴스",   "여행",   "쇼핑", "카페", "나라",  "마을",
    "도시",   "우리", "집",   "가족",   "친구",   "세계", "정보", "기술",  "문화",
    "스포츠", "제주", "인천", "대구",   "광주",   "학원", "치킨", "맛집",  "꽃집",
    "부동산", "병원", "약국", "자동차", "사진",   "음악", "영화", "노래방"};

// The Ukrainian and Belarusian words bring in і and ї (U+0456 and U+0457), which lie outside the
// run from а to я, U+0430 to U+044F.
constexpr Words CYRILLIC_WORDS = {
    "москва",   "пример", "испытание", "магазин",  "новости",   "книги",  "погода",
    "работа",   "такси",  "банк",      "город",    "дом",       "кафе",   "ресторан",
    "музыка",   "кино",   "игры",      "авто",     "сайт",      "почта",  "россия",
    "україна",  "київ",   "львів",     "софия",    "београд",   "школа",  "университет",
    "здоровье", "спорт",  "мир",       "сибирь",   "петербург", "онлайн", "строй",
    "торг",     "сервис", "цветы",     "доставка", "юрист",     "пицца",  "мебель",
    "окна",     "ремонт", "детский",   "сад",      "білорусь"};

// Five words end in the final sigma ς, "ρόδος" and "φως" among them. The transitional mapping
// makes it σ, so such names encode differently with and without it.
constexpr Words GREEK_WORDS = {"ελλάδα",     "αθήνα",      "θεσσαλονίκη", "παράδειγμα", "δοκιμή",
                               "εστιατόριο", "ξενοδοχείο", "καφέ",        "νέα",        "βιβλία",
                               "ταξίδια",    "κρήτη",      "ρόδος",       "μύκονος",    "σπίτι",
                               "θάλασσα",    "ήλιος",      "αγορά",       "υγεία",      "τράπεζα",
                               "ελιά",       "κήπος",      "φως",         "μουσική"};

// These words run right to left. Under the bidi rule a label that starts with such a letter may
// not contain a left-to-right one, so an ASCII letter joined to a word from here would get the
// label refused.
constexpr Words ARABIC_WORDS = {
    "مثال",   "إختبار", "السعودية", "مصر", "القاهرة", "دبي",   "الرياض",   "عمان",   "بيروت",
    "موقع",   "شركة",   "أخبار",    "سوق", "مطعم",    "فندق",  "جامعة",    "بنك",    "كتب",
    "سيارات", "عقارات", "سفر",      "صحة", "رياضة",   "تعليم", "الإمارات", "المغرب", "الجزائر",
    "تونس",   "قطر",    "الكويت",   "نور", "سلام",    "بيت",   "عربي",     "ايران",  "پارس"};

constexpr Words HEBREW_WORDS = {"ישראל",  "דוגמה", "בדיקה", "ירושלים", "תלאביב", "חיפה",
                                "חדשות",  "ספרים", "מסעדה", "מלון",    "בנק",    "שלום",
                                "בית",    "קפה",   "חנות",  "ספורט",   "בריאות", "טיולים",
                                "מוזיקה", "עברית", "נדלן",  "משפחה"};

// No entry starts with a combining vowel or tone mark, which IDNA refuses at the start of a label;
// keep to that when adding words.
constexpr Words THAI_WORDS = {"ไทย",      "ตัวอย่าง", "ทดสอบ", "กรุงเทพ", "เชียงใหม่", "ภูเก็ต",
                              "ร้านอาหาร", "โรงแรม", "ข่าว",   "หนังสือ",  "ท่องเที่ยว", "ธนาคาร",
                              "กาแฟ",     "สุขภาพ",  "กีฬา",   "เพลง",   "บ้าน",     "รถยนต์",
                              "ขายดี",     "ออนไลน์", "คนไทย", "สวัสดี",   "ตลาด",    "ประกัน"};

// The dotted letters in "बाज़ार", "कपड़े" and "गाड़ी" are two code points each in NFC, a base
// letter and a nukta.
constexpr Words DEVANAGARI_WORDS = {
    "भारत",  "उदाहरण", "परीक्षा", "दिल्ली", "मुंबई",     "समाचार", "किताब", "होटल",  "बैंक",    "खाना",
    "यात्रा", "स्वास्थ्य", "खेल",     "संगीत",  "सरकार",   "हिन्दी",  "नमस्ते",  "बाज़ार", "शिक्षा", "नेपाल",
    "पुणे",    "घर",     "दुकान",   "सेवा",   "जानकारी", "मराठी",  "कपड़े",   "गाड़ी"};

// ❤, ☕, ✈, ⚽ and ⭐ lie below U+10000 and take three bytes in UTF-8; the others take four.
constexpr Words EMOJI = {"😀", "😂", "❤", "🍕",    "🍺", "🐱", "🐶",    "🌍", "🚀", "🎉",    "💩",
                         "👍", "🔥", "☕", "🎵",    "📷", "🏠", "✈",    "🌸", "🍣", "🦄", "🌈",
                         "⚽", "💻", "📱", "🛒", "🍔", "🎸", "🌮", "🐼", "⭐", "💡"};

// Common characters to stand beside a rare one, as in the names of shops and places.
constexpr Words EXTENSION_B_COMPANIONS = {"野家", "定食", "屋", "山", "田", "川", "村",
                                          "堂",   "記",   "楼", "茶", "店", "氏", "家"};

// "com" fills three of the 16 places, so an even draw gives it 3 times in 16.
constexpr Words ASCII_TLDS = {"com",  "com", "com", "net", "org", "de", "uk", "io",
                              "info", "co",  "app", "dev", "fr",  "nl", "eu", "us"};
constexpr Words GERMAN_TLDS = {"de", "de", "at", "ch", "com", "eu"};
constexpr Words FRENCH_TLDS = {"fr", "fr", "be", "ca", "com", "eu"};
// An ending may hold a dot: "com.vn" adds two labels to a name, not one.
constexpr Words VIETNAMESE_TLDS = {"vn", "vn", "com.vn", "com", "net"};
constexpr Words IBERIAN_TLDS = {"es", "pt", "com.br", "mx", "com", "br"};
constexpr Words CENTRAL_AND_NORTHERN_TLDS = {"pl", "cz", "com.tr", "dk", "no", "se"};
constexpr Words CHINESE_TLDS = {"cn", "com", "cn", "hk", "tw", "net"};
constexpr Words CHINESE_IDN_TLDS = {"中国", "中國", "公司", "网络"};
constexpr Words JAPANESE_TLDS = {"jp", "jp", "com", "jp", "net", "co"};
constexpr Words JAPANESE_IDN_TLDS = {"みんな", "コム"};
constexpr Words KOREAN_TLDS = {"kr", "kr", "com", "co.kr", "net"};
constexpr Words KOREAN_IDN_TLDS = {"한국"};
constexpr Words CYRILLIC_TLDS = {"ru", "ru", "com", "bg", "ua", "su"};
constexpr Words CYRILLIC_IDN_TLDS = {"рф", "рф", "укр", "срб", "бел"};
constexpr Words GREEK_TLDS = {"gr", "gr", "com", "eu", "cy"};
constexpr Words GREEK_IDN_TLDS = {"ελ", "ευ"};
constexpr Words ARABIC_TLDS = {"sa", "eg", "ae", "com", "ma", "qa"};
constexpr Words ARABIC_IDN_TLDS = {"السعودية", "مصر", "امارات", "موقع"};
constexpr Words HEBREW_TLDS = {"il", "co.il", "com", "org.il"};
constexpr Words HEBREW_IDN_TLDS = {"ישראל"};
constexpr Words THAI_TLDS = {"th", "co.th", "com", "net"};
constexpr Words THAI_IDN_TLDS = {"ไทย"};
constexpr Words DEVANAGARI_TLDS = {"in", "in", "com", "np", "co.in", "net"};
// "भारतम्" is "भारत" with two more code points, a letter and the virama, so one ending is a prefix
// of the other.
constexpr Words DEVANAGARI_IDN_TLDS = {"भारत", "भारतम्", "संगठन"};
constexpr Words EMOJI_TLDS = {"ws", "to", "fm", "com", "la"};

}  // namespace idn::name_words
