/*
 * Makes the Chinese and Latin texts of a dossier by joining random entries of fixed word lists.
 * The lists are split once, on first use, and then shared; the methods pick from them through
 * m_rng, and larger texts are built from smaller ones, as paragraphs() is from sentences() and
 * citationLink(). Since each pick advances the same random state, adding a draw or changing the
 * length of a list alters the texts that follow for the same seed. Lengths are counted in QString
 * units, one for each Chinese character used here.
 */
#include "bench/TextMaker.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace gendb {

namespace {

// The compiler joins adjacent literals without a gap, so a list broken over several source lines
// needs a space at the end of each piece; otherwise two entries fuse into one. Doubled spaces do
// no harm because empty parts are skipped. An entry cannot itself contain a space.
QStringList words(const char *spaced) { return QString::fromUtf8(spaced).split(u' ', Qt::SkipEmptyParts); }

// The order matters: surnameWeights() gives its twenty explicit weights to the first twenty
// entries by position and tells double surnames by their length. Moving an entry across that
// border changes how often it is drawn.
const QStringList &surnames()
{
    static const QStringList list = words(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 "
        "潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 方 白 邹 孟 熊 秦 邱 "
        "江 "
        "尹 薛 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 武 戴 莫 孔 向 汤 欧阳 司马 诸葛 上官");
    return list;
}

// Picks are uniform over positions, so an entry that stands twice, as 军 does, comes up twice as
// often as one listed once.
const QStringList &maleGiven()
{
    static const QStringList list = words("伟 强 磊 军 洋 勇 杰 涛 明 超 辉 刚 健 斌 鹏 宇 浩 凯 俊 峰 建 国 华 平 志 "
                                          "文 东 海 林 波 毅 晨 阳 博 立 新 松 岩 哲 远 卫 忠 振 军 彬 正 德 荣");
    return list;
}

const QStringList &femaleGiven()
{
    static const QStringList list = words("芳 娜 敏 静 丽 艳 娟 霞 玲 燕 红 梅 琳 雪 慧 颖 婷 洁 倩 琴 云 萍 丹 蕾 "
                                          "晶 欣 悦 璐 莉 薇 佳 怡 岚 露 秀 英 华 萱 瑶 妍");
    return list;
}

// The names stand without 市, since the callers that need it append it themselves; an entry that
// carried it would show it twice in addresses and unit names.
const QStringList &cities()
{
    static const QStringList list =
        words("北京 上海 天津 重庆 广州 深圳 南京 杭州 武汉 成都 西安 长沙 沈阳 大连 哈尔滨 长春 济南 青岛 郑州 "
              "合肥 福州 厦门 南昌 昆明 贵阳 南宁 兰州 太原 石家庄 呼和浩特 乌鲁木齐 银川 西宁 拉萨 海口 苏州 无锡 "
              "宁波 温州 烟台 洛阳 徐州 珠海 佛山");
    return list;
}

// Country and city in one entry. These are used only by school() and place(), which append no 市.
const QStringList &abroad()
{
    static const QStringList list = words("美国纽约 美国波士顿 英国伦敦 英国剑桥 德国柏林 德国慕尼黑 法国巴黎 日本东京 "
                                          "加拿大多伦多 澳大利亚悉尼 新加坡 荷兰代尔夫特 瑞士苏黎世 韩国首尔");
    return list;
}

const QStringList &fields()
{
    static const QStringList list = words("信息技术 材料科学 生物工程 能源 环境科学 机械工程 化学工程 医学 农业科学 "
                                          "水利 建筑 交通 海洋 电子 自动化 经济 教育 文化 测绘 气象 地质 冶金");
    return list;
}

const QStringList &subjects()
{
    static const QStringList list =
        words("计算机科学与技术 机械工程 材料科学与工程 化学工程与技术 临床医学 土木工程 电气工程 环境科学与工程 "
              "应用经济学 管理科学与工程 农业资源与环境 生物学 物理学 应用数学 教育学 新闻传播学 控制科学与工程 "
              "信息与通信工程 水利工程 交通运输工程 药学 公共卫生 中国语言文学 历史学");
    return list;
}

const QStringList &topics()
{
    static const QStringList list =
        words("人工智能 深度学习 新能源材料 纳米催化 智能制造 高速铁路 桥梁结构 水资源管理 土壤修复 基因编辑 "
              "肿瘤免疫 心血管疾病 城市规划 数字经济 区域发展 教育评价 文化遗产保护 量子通信 集成电路 卫星导航 "
              "储能电池 先进陶瓷 生物医药 精准农业 海洋工程 大数据分析 网络安全 复合材料 智能电网 环境监测 "
              "工业机器人 新型显示 碳中和 智慧城市 流域治理 遥感影像 病原微生物 智能交通");
    return list;
}

const QStringList &aspects()
{
    static const QStringList list = words("关键技术 作用机理 理论与方法 工程应用 优化设计 评价体系 系统集成 工程示范 "
                                          "模型构建 数值模拟 标准体系 实验研究 监测预警 风险评估 产业化应用");
    return list;
}

const QStringList &openings()
{
    static const QStringList list = words("针对 围绕 面向 立足 聚焦 结合");
    return list;
}

const QStringList &problems()
{
    static const QStringList list =
        words("长期存在的技术瓶颈 效率偏低的问题 成本过高的难题 可靠性不足的问题 数据难以共享的问题 "
              "缺乏统一标准的现状 人才培养的薄弱环节 关键设备依赖进口的局面");
    return list;
}

const QStringList &deeds()
{
    static const QStringList list =
        words("提出了新的理论模型 建立了完整的技术体系 研制了具有自主知识产权的装置 形成了系列行业标准 "
              "开发了应用软件平台 揭示了其内在规律 突破了多项关键技术 培养了一批青年骨干");
    return list;
}

const QStringList &results()
{
    static const QStringList list =
        words("成果已在多家单位推广应用 取得了显著的经济效益和社会效益 相关工作得到了同行专家的高度评价 "
              "为行业发展提供了有力支撑 填补了国内相关领域的空白 整体达到国际先进水平");
    return list;
}

const QStringList &posts()
{
    static const QStringList list =
        words("主任 副主任 所长 副所长 院长 副院长 总工程师 室主任 课题组长 项目负责人 处长 科长 研究员 工程师");
    return list;
}

const QStringList &partTimePosts()
{
    static const QStringList list =
        words("理事 常务理事 副理事长 理事长 委员 副主任委员 主任委员 编委 副主编 专家组成员");
    return list;
}

const QStringList &roads()
{
    static const QStringList list = words("人民 解放 中山 建设 和平 科技 学院 长江 黄河 新华 文化 胜利 光明 友谊 创新");
    return list;
}

const QStringList &districts()
{
    static const QStringList list = words("东城 西城 高新 经开 南山 鼓楼 江北 新城 滨海 开发");
    return list;
}

const QStringList &syllables()
{
    static const QStringList list = words("zhang wang li liu chen yang huang zhao wu zhou xu sun ma zhu hu guo he gao "
                                          "lin luo wei ming hua jun ping hong lei jie tao xin yu");
    return list;
}

// Works for 0 to 99 only, as the tens digit indexes the same ten-entry list; the callers here stay
// within 1 to 30. A zero unit is left out and ten has no leading 一: 7 gives 七, 10 gives 十, 15
// gives 十五, 20 gives 二十 and 25 gives 二十五.
QString chineseNumber(int n)
{
    static const QStringList digitsCn = words("零 一 二 三 四 五 六 七 八 九");
    if (n < 10)
        return digitsCn[n];
    if (n < 20)
        return QStringLiteral("十") + (n % 10 ? digitsCn[n % 10] : QString());
    return digitsCn[n / 10] + QStringLiteral("十") + (n % 10 ? digitsCn[n % 10] : QString());
}

} // namespace

// Leading zeros can occur, so callers that need a first digit other than zero draw that one
// separately. Zero gives an empty string.
QString TextMaker::digits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + m_rng.between(0, 9));
    return s;
}

// Surnames as often as they come in the population: the first twenty of the list
// by their share in per mille, the other single ones 5 each, the double ones 1.
const QList<int> &surnameWeights()
{
    // Holds running totals instead of single weights, so that one draw and a binary search find a
    // name: the first three entries are 71, 141 and 205. The last total is the upper end of the
    // draw.
    static const QList<int> weights = [] {
        static const int top[] = {71, 70, 64, 53, 45, 31, 22, 20, 19, 19, 13, 12, 11, 11, 10, 10, 9, 9, 9, 9};
        QList<int> cumulative;
        int sum = 0;
        for (qsizetype i = 0; i < surnames().size(); ++i) {
            sum += i < qsizetype(std::size(top)) ? top[i] : surnames()[i].size() > 1 ? 1 : 5;
            cumulative << sum;
        }
        return cumulative;
    }();
    return weights;
}

QString TextMaker::surname()
{
    const QList<int> &cumulative = surnameWeights();
    const int draw = m_rng.between(1, cumulative.last());
    // The first total not below the draw marks the name. Draws 1 to 71 give the first surname, 72
    // to 141 the second, so each gets exactly as many draws as its weight; starting the draw at 0
    // would give the first one too many.
    return surnames()[std::lower_bound(cumulative.cbegin(), cumulative.cend(), draw) - cumulative.cbegin()];
}

// Gives one or two characters after the surname, two in about 60% of cases. The second is picked
// independently, so a doubled character is possible.
QString TextMaker::personName(bool female)
{
    const QStringList &given = female ? femaleGiven() : maleGiven();
    QString name = surname() + m_rng.pick(given);
    if (m_rng.chance(60))
        name += m_rng.pick(given);
    return name;
}

// Joins up to five names with 、 and stops at the first that would not fit, counting one character
// for the separator. With a maximum of 8, names of 2 and 3 characters fill 6; another of 3 would
// need 10 and is dropped. The final cut therefore only matters when the first name alone is too
// long.
QString TextMaker::personNames(int maxLength)
{
    QString out = personName(m_rng.chance(40));
    const int wanted = m_rng.between(1, 5);
    for (int i = 1; i < wanted; ++i) {
        const QString next = personName(m_rng.chance(40));
        if (out.size() + 1 + next.size() > maxLength)
            break;
        out += QStringLiteral("、") + next;
    }
    return out.left(maxLength);
}

QString TextMaker::city() { return m_rng.pick(cities()); }

QString TextMaker::school()
{
    static const QStringList kinds = words("大学 理工大学 师范大学 医科大学 工业大学 农业大学 财经大学 科技大学");
    if (m_rng.chance(8))
        return m_rng.pick(abroad()) + m_rng.pick(kinds);
    return city() + m_rng.pick(kinds);
}

QString TextMaker::subject() { return m_rng.pick(subjects()); }

QString TextMaker::organisation()
{
    switch (m_rng.between(0, 4)) {
    case 0: return city() + m_rng.pick(fields()) + QStringLiteral("研究院");
    case 1: return city() + QStringLiteral("市") + m_rng.pick(fields()) + QStringLiteral("研究所");
    case 2: return city() + m_rng.pick(fields()) + QStringLiteral("集团有限公司");
    case 3: return city() + QStringLiteral("市第") + chineseNumber(m_rng.between(1, 9)) + QStringLiteral("人民医院");
    default: return school();
    }
}

QString TextMaker::society()
{
    if (m_rng.chance(50))
        return QStringLiteral("全国") + m_rng.pick(fields()) + QStringLiteral("标准化技术委员会");
    return city() + QStringLiteral("市") + m_rng.pick(fields()) + QStringLiteral("学会");
}

QString TextMaker::post() { return m_rng.pick(posts()); }

QString TextMaker::partTimePost() { return m_rng.pick(partTimePosts()); }

QString TextMaker::place() { return m_rng.chance(30) ? m_rng.pick(abroad()) : city(); }

QString TextMaker::award()
{
    static const QStringList kinds = words("科学技术进步奖 技术发明奖 自然科学奖 科学技术奖 优秀成果奖");
    switch (m_rng.between(0, 2)) {
    case 0: return QStringLiteral("国家") + m_rng.pick(kinds);
    case 1: return city() + QStringLiteral("市") + m_rng.pick(kinds);
    default: return m_rng.pick(fields()) + QStringLiteral("学会") + m_rng.pick(kinds);
    }
}

QString TextMaker::grade()
{
    static const QStringList list = words("特等奖 一等奖 二等奖 三等奖");
    return m_rng.pick(list);
}

QString TextMaker::rank() { return QString::number(m_rng.between(1, 9)); }

// The result has the form 2019-J-123-04-R02, with the given year in front; the digit groups are
// random and may begin with zero.
QString TextMaker::certificate(int year)
{
    return QString::number(year) + QStringLiteral("-J-") + digits(3) + QStringLiteral("-") + digits(2) +
           QStringLiteral("-R") + digits(2);
}

// The same period is spelled both in Chinese numerals and in digits, so whatever reads these
// values meets both forms.
QString TextMaker::protectionPeriod()
{
    static const QStringList list = words("二十年 十年 十五年 20年 10年");
    return m_rng.pick(list);
}

// The cut goes by length alone and can end inside a word. Picks are independent, so the second
// form may name the same topic twice.
QString TextMaker::title(int maxLength)
{
    QString t;
    switch (m_rng.between(0, 2)) {
    case 0: t = m_rng.pick(topics()) + m_rng.pick(aspects()) + QStringLiteral("研究"); break;
    case 1:
        t = QStringLiteral("基于") + m_rng.pick(topics()) + QStringLiteral("的") + m_rng.pick(topics()) +
            m_rng.pick(aspects());
        break;
    default:
        t = m_rng.pick(topics()) + QStringLiteral("在") + m_rng.pick(fields()) + QStringLiteral("领域的") +
            m_rng.pick(aspects());
        break;
    }
    return t.left(maxLength);
}

// The year appears only in the second form; the first carries a session number from 1 to 30
// instead.
QString TextMaker::conference(int year, int maxLength)
{
    QString t;
    if (m_rng.chance(50))
        t = QStringLiteral("第") + chineseNumber(m_rng.between(1, 30)) + QStringLiteral("届") + m_rng.pick(topics()) +
            QStringLiteral("国际学术会议");
    else
        t = QString::number(year) + QStringLiteral("年全国") + m_rng.pick(topics()) + QStringLiteral("学术研讨会");
    return t.left(maxLength);
}

// About 30% of the results are a publisher without any year or issue, so the given year cannot be
// relied on to appear in the text.
QString TextMaker::journal(int year, int maxLength)
{
    QString t;
    if (m_rng.chance(70))
        t = QStringLiteral("《") + m_rng.pick(fields()) + QStringLiteral("学报》") + QString::number(year) +
            QStringLiteral("年第") + QString::number(m_rng.between(1, 12)) + QStringLiteral("期");
    else
        t = m_rng.pick(fields()) + QStringLiteral("出版社");
    return t.left(maxLength);
}

// Returns exactly the asked number of characters, ending in a full stop, or an empty string below
// 1. Whole sentences are added while they fit, and the last round fills the remaining room
// exactly, which also ends the loop.
QString TextMaker::sentences(int length)
{
    if (length < 1)
        return QString();
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        const QString sentence = m_rng.pick(openings()) + m_rng.pick(topics()) + QStringLiteral("领域") +
                                 m_rng.pick(problems()) + QStringLiteral("，") + m_rng.pick(deeds()) +
                                 QStringLiteral("，") + m_rng.pick(results()) + QStringLiteral("。");
        const qsizetype room = length - text.size();
        if (sentence.size() <= room) {
            text += sentence;
        } else if (room == 1 && !text.isEmpty()) {
            // No room for a clause of its own: the previous sentence ends one character later.
            text.chop(1);
            // The loop gets here only after a whole sentence, so the character removed is its full
            // stop. With 41 of 42 characters filled, the text drops to 40 and these two bring it
            // to 42.
            text += QStringLiteral("等。");
        } else {
            // One character is kept back for the full stop. A cut falling just after a comma has
            // it replaced by 等, so that the two marks do not meet; the length stays the same. For
            // a length of 1 the cut is empty and the full stop alone remains.
            QString cut = sentence.left(room - 1);
            if (cut.endsWith(u'，'))
                cut.back() = u'等';
            text += cut + QStringLiteral("。");
        }
    }
    return text;
}

QString TextMaker::address()
{
    return city() + QStringLiteral("市") + m_rng.pick(districts()) + QStringLiteral("区") + m_rng.pick(roads()) +
           QStringLiteral("路") + QString::number(m_rng.between(1, 999)) + QStringLiteral("号");
}

// The first digit is 1 to 8, which keeps the code at six digits even if it is later read as a
// number.
QString TextMaker::postalCode() { return QString::number(m_rng.between(1, 8)) + digits(5); }

// The area code comes out with three or four digits, zero included, and the number after the
// hyphen has eight, starting with 2 to 8.
QString TextMaker::phone()
{
    return QStringLiteral("0") + QString::number(m_rng.between(10, 999)) + QStringLiteral("-") +
           QString::number(m_rng.between(2, 8)) + digits(7);
}

QString TextMaker::mobile()
{
    static const QStringList prefixes = words("130 133 135 136 138 139 150 151 158 186 188 189");
    return m_rng.pick(prefixes) + digits(8);
}

// The digits before the @ may be absent, as the count drawn goes from 0 to 3.
QString TextMaker::email()
{
    static const QStringList domains = words("example.cn example.com mail.example.org");
    return m_rng.pick(syllables()) + m_rng.pick(syllables()) + digits(m_rng.between(0, 3)) + QStringLiteral("@") +
           m_rng.pick(domains);
}

QString TextMaker::topUnitName() { return city() + QStringLiteral("市科学技术局"); }

// There are 22 fields and 6 kinds, so at most 132 different names: a larger unit tree must contain
// repeats, and a name cannot serve to identify a unit.
QString TextMaker::subUnitName()
{
    static const QStringList kinds = words("研究院 研究所 研究中心 重点实验室 工程技术中心 研究室");
    return m_rng.pick(fields()) + m_rng.pick(kinds);
}

} // namespace gendb

namespace gendb {

namespace {

const QStringList &latinGiven()
{
    static const QStringList list = words("Quintessa Maximilianus Bartholomew Evangeline Alessandro Konstantin "
                                          "Gwendolyn Friedrich Anastasia Sebastian Cornelius Wilhelmina");
    return list;
}

const QStringList &latinFamily()
{
    static const QStringList list = words("Holloway Featherstonehaugh Montgomery Vanderbilt Schwarzenegger "
                                          "Oyelaran Kowalczyk Nakamura Fitzgerald Abernathy");
    return list;
}

const QStringList &transliterated()
{
    static const QStringList list = words("阿卜杜勒 玛丽亚 亚历山大 穆罕默德 伊丽莎白 买买提 古丽娜尔 热依拉");
    return list;
}

// The first address stands twice so that half of the links use it.
const QStringList &citationHosts()
{
    static const QStringList list = words("https://kns.example.cn/kcms2/article/abstract?v= "
                                          "https://kns.example.cn/kcms2/article/abstract?v= "
                                          "https://www.example.org/doi/full/10.1016/j.example.2023.?ref= "
                                          "https://scholar.example.com/scholar_lookup?title=");
    return list;
}

} // namespace

// Mixes Latin words, Chinese surnames and transliterated names, with a space, a middle dot or
// nothing between the parts. The forms differ much in length, so the limit is checked only after
// the name is built.
QString TextMaker::latinName(int maxLength)
{
    QString name;
    switch (m_rng.between(0, 4)) {
    case 0: name = m_rng.pick(latinGiven()) + u' ' + m_rng.pick(latinFamily()); break;
    case 4: name = surname() + m_rng.pick(latinGiven()) + m_rng.pick(transliterated()); break;
    case 1: name = m_rng.pick(transliterated()) + QStringLiteral("·") + m_rng.pick(latinGiven()); break;
    case 2: name = surname() + m_rng.pick(latinGiven()); break;
    default:
        name = m_rng.pick(transliterated()) + QStringLiteral("·") + m_rng.pick(transliterated());
        break;
    }
    // A name that is too long is replaced, not cut: with a limit of 20, Bartholomew
    // Featherstonehaugh at 29 gives way to a single Latin given name. This takes one more draw,
    // and only that replacement is shortened if it still exceeds the limit.
    if (name.size() > maxLength)
        name = m_rng.pick(latinGiven()).left(maxLength);
    return name;
}

QString TextMaker::citationLink()
{
    // These 64 characters can stand in a URL without escaping, so the key is one long run with no
    // spaces.
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    const QString host = m_rng.pick(citationHosts());
    const QString tail = QStringLiteral("&uniplatform=NZKPT&language=CHS");
    const int total = m_rng.between(200, 400);
    QString link = host;
    // The key takes up what the fixed parts leave of the drawn total: with the first address of 48
    // characters and a tail of 31, a total of 200 leaves 121. The floor of 16 would matter only
    // with much longer addresses, and the link would then exceed its total.
    const int key = std::max(16, total - int(host.size()) - int(tail.size()));
    for (int i = 0; i < key; ++i)
        link += alphabet.at(m_rng.between(0, int(alphabet.size()) - 1));
    return link + tail;
}

// The count is an upper limit, as the text ends at the first paragraph that does not fit. Asking
// for links only permits them: each paragraph has a 30% chance of one, so a text may still have
// none.
QString TextMaker::paragraphs(int paragraphs, int maxLength, bool links)
{
    static const QString end = QStringLiteral("\r\n");
    QString text;
    for (int i = 0; i < paragraphs; ++i) {
        QString paragraph = QStringLiteral("%1、").arg(i + 1) + sentences(m_rng.between(18, 60));
        if (links && m_rng.chance(30))
            paragraph += QStringLiteral("论文链接：") + citationLink();
        // The line end before a later paragraph counts as two characters. With a maximum of 100
        // and a first paragraph of 62, 36 remain; a second one of 40 ends the text at 62. Stopping
        // there instead of trying a shorter one keeps the numbering without gaps.
        const qsizetype room = maxLength - text.size() - (text.isEmpty() ? 0 : end.size());
        if (paragraph.size() > room) {
            // The first paragraph is cut to fit; a later one is left out.
            if (text.isEmpty())
                text = sentences(maxLength);
            break;
        }
        if (!text.isEmpty())
            text += end;
        text += paragraph;
    }
    return text;
}

// Returns exactly the asked length: each round appends at least one more part until the name is
// long enough, and the surplus is cut off, possibly inside a word. A length shorter than the
// opening part just cuts that.
QString TextMaker::longUnitName(int length)
{
    QString name = city() + QStringLiteral("市") + m_rng.pick(fields()) + QStringLiteral("研究院");
    while (name.size() < length) {
        switch (m_rng.between(0, 3)) {
        case 0: name += m_rng.pick(fields()) + QStringLiteral("研究所"); break;
        case 1: name += m_rng.pick(topics()) + QStringLiteral("国家重点实验室"); break;
        case 2: name += QStringLiteral("（") + m_rng.pick(topics()) + QStringLiteral("工程技术研究中心）"); break;
        default: name += m_rng.pick(topics()) + QStringLiteral("课题组"); break;
        }
    }
    return name.left(length);
}

} // namespace gendb
