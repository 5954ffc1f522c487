/*
 * Supplies the group's texts, action and name header; layout, checks and sending are the inherited
 * form's.
 */
#include "Classes/Messaging/CreateGroupViewController.h"

CreateGroupViewController::CreateGroupViewController()
    : CreateChatroomTableViewController(Texts{"创建群", "请输入群名称", "请输入群简介", "群类别",
                                              "请输入群名称", "请选择群类别", "CreateVexaroGroup",
                                              "groupName", "创建群成功"}) {}
